pragma ComponentBehavior: Bound

import QtQuick
import Vuruvizid.Popover

// The popover's content: the page of the current route.
Item {
    id: root

    required property MenuPopover popover

    implicitWidth: 480
    implicitHeight: page.implicitHeight > 0 ? page.implicitHeight : 470

    Rectangle {
        anchors.fill: parent
        color: "#0A1C24"
    }
    Loader {
        id: page
        anchors.fill: parent
        sourceComponent: {
            switch (root.popover.coordinator.shownPage) {
            case MenuPopoverRoute.CpuDetails: return cpuPage
            case MenuPopoverRoute.MemoryDetails: return memoryPage
            case MenuPopoverRoute.StorageDetails: return storagePage
            default: return dashboardPage
            }
        }
    }
    Component { id: dashboardPage; MenuPopoverDashboardView { popover: root.popover } }
    Component { id: cpuPage; MenuPopoverCPUView { popover: root.popover } }
    Component { id: memoryPage; MenuPopoverMemoryView { popover: root.popover } }
    Component { id: storagePage; MenuPopoverStorageView { popover: root.popover } }
}
