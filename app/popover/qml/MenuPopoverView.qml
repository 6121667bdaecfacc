import QtQuick
import QtQuick.Window
import Vuruvizid.Design
import Vuruvizid.Popover

// The popover's content: the page of the current route, made anew each time
// the route changes page.
Item {
    id: root

    required property MenuPopover popover

    implicitWidth: 480
    implicitHeight: page.implicitHeight > 0 ? page.implicitHeight : 470

    function pageFile(shown: int): string {
        switch (shown) {
        case MenuPopoverRoute.CpuDetails: return "MenuPopoverCPUView.qml"
        case MenuPopoverRoute.MemoryDetails: return "MenuPopoverMemoryView.qml"
        case MenuPopoverRoute.StorageDetails: return "MenuPopoverStorageView.qml"
        default: return "MenuPopoverDashboardView.qml"
        }
    }
    property string shownFile
    function showPage() {
        shownFile = pageFile(popover.shownPage)
        page.setSource(Qt.resolvedUrl(shownFile), {"popover": popover})
    }

    // The live lists sample only while the window shows (MenuPopover.onScreen).
    Binding {
        target: root.popover
        property: "onScreen"
        value: root.Window.visibility !== Window.Hidden && root.Window.visibility !== Window.Minimized
    }

    // A page made anew drops the focus of the control that opened it: the
    // keyboard goes on from the new page's first control.
    FocusKeeper {
        area: root
    }

    Component.onCompleted: showPage()
    Connections {
        target: root.popover
        function onShownPageChanged() { root.showPage() }
    }

    Rectangle {
        anchors.fill: parent
        color: DSColor.paintColor(DSColor.PopoverBackground)
    }
    Loader {
        id: page
        anchors.fill: parent
    }
}
