import QtQuick
import Vuruvizid.Popover

// The storage page: the disk's overview and the scan and cleaning steps.
Item {
    id: root

    required property MenuPopover popover

    implicitWidth: 480
    implicitHeight: layout.implicitHeight

    Image {
        anchors.fill: parent
        source: PopoverAssets.image("menu_popover_storage_background")
        fillMode: Image.PreserveAspectCrop
    }
    MenuPopoverLayout {
        id: layout
        anchors.fill: parent
        headerAtLeadingEdge: true
        header: MenuPopoverRootBackButton { title: qsTr("Storage"); onClicked: root.popover.coordinator.requestBack() }
        content: Column {
            spacing: 12
            visible: root.popover.storage !== null
            MenuPopoverStorageOverviewCardView {
                objectName: "storageOverview"
                width: 440
                viewModel: root.popover.storage ? root.popover.storage.overview : null
            }
            MenuPopoverStorageStepsCard {
                width: 440
                viewModel: root.popover.storage
            }
        }
        footer: MenuPopoverLayoutFooter { popover: root.popover }
    }
}
