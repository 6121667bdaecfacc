import QtQuick
import Vuruvizid.Popover

// The CPU page: the overview card and the user's processes by CPU use.
Item {
    id: root

    required property MenuPopover popover

    implicitWidth: 480
    implicitHeight: layout.implicitHeight

    Image {
        anchors.fill: parent
        source: PopoverAssets.image("menu_popover_background_CPU_Memory_Battary")
        fillMode: Image.PreserveAspectCrop
    }
    MenuPopoverLayout {
        id: layout
        anchors.fill: parent
        headerAtLeadingEdge: true
        header: MenuPopoverRootBackButton { title: qsTr("CPU"); onClicked: root.popover.coordinator.requestBack() }
        content: Column {
            spacing: 12
            MenuPopoverCPUOverviewCardView {
                width: 440
                viewModel: root.popover.dashboard
                history: root.popover.cpuHistory
            }
            MenuPopoverConsumersCardView {
                width: 440
                items: root.popover.dashboard.cpuConsumers
                onQuit: pid => root.popover.dashboard.quitProcess(pid)
            }
        }
        footer: MenuPopoverLayoutFooter { popover: root.popover }
    }
}
