import QtQuick
import Vuruvizid.Design
import Vuruvizid.Popover

// The memory page: pressure, used and free shares with "Free up", and the
// user's five largest processes.
Item {
    id: root

    required property MenuPopover popover
    readonly property MenuPopoverDashboardViewModel viewModel: popover.dashboard

    implicitWidth: 480
    implicitHeight: layout.implicitHeight

    MenuPopoverFreeUpLook {
        id: look
        percentage: 100 - root.viewModel.memoryFreePercent
        canOptimizeRAM: root.viewModel.canOptimizeRAM
        isOptimizing: root.viewModel.isAllocatingPurgeableMemory
    }
    Image {
        anchors.fill: parent
        source: PopoverAssets.image("menu_popover_background_CPU_Memory_Battary")
        fillMode: Image.PreserveAspectCrop
    }
    MenuPopoverLayout {
        id: layout
        anchors.fill: parent
        headerAtLeadingEdge: true
        header: MenuPopoverRootBackButton { title: qsTr("Memory"); onClicked: root.popover.coordinator.requestBack() }
        content: Column {
            spacing: 12
            bottomPadding: 12
            MenuPopoverDetailsCardContainer {
                width: 440
                cardHeight: 138
                DSText {
                    x: 14
                    y: 10
                    height: 30
                    verticalAlignment: Text.AlignVCenter
                    text: qsTr("Pressure: %1%").arg(root.viewModel.memoryPressurePercent)
                    fontSize: 13
                    fontWeight: DSFontWeight.Semibold
                    colorRole: DSColor.Text80
                    lineLimit: 1
                }
                MenuPopoverMemoryProgressBarView {
                    x: 40
                    y: 64
                    width: 34
                    height: 54
                    fill: look.fill
                }
                Column {
                    x: 94
                    y: 74
                    spacing: 15
                    MenuPopoverDetailsUsageRow {
                        text: qsTr("Used Memory %1%").arg(root.viewModel.memoryUsedPercent)
                        dotGradient: Gradient {
                            GradientStop { position: 0; color: DSColor.paintColor(DSColor.MeterStart) }
                            GradientStop { position: 1; color: DSColor.paintColor(DSColor.MeterEnd) }
                        }
                    }
                    MenuPopoverDetailsUsageRow {
                        text: qsTr("Free Memory %1%").arg(root.viewModel.memoryFreePercent)
                        dotColor: DSColor.paintColor(DSColor.Shade80)
                    }
                }
                MenuPopoverFreeUpButton {
                    objectName: "freeUp"
                    anchors.right: parent.right
                    anchors.rightMargin: 35
                    y: 82
                    text: look.title
                    underline: look.underlined
                    enabled: look.enabled
                    onClicked: root.viewModel.freeUpMemory()
                }
            }
            MenuPopoverConsumersCardView {
                width: 440
                items: root.viewModel.memoryConsumers
                onQuit: pid => root.viewModel.quitMemoryProcess(pid)
            }
        }
        footer: MenuPopoverLayoutFooter { popover: root.popover }
    }
}
