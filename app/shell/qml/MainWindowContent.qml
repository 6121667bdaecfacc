import QtQuick
import Vuruvizid.Shell

// Everything the main window draws under its alerts: the background of the
// current route, the sidebar and the page area.
LayoutMainView {
    id: root

    required property ShellFrame shell

    backgroundName: root.shell.mainWindow.backgroundName
    sidebar: root.shell.sidebar

    RootNavigationView {
        anchors.fill: parent
        model: root.shell.mainWindow
        account: root.shell.account
        hasTray: root.shell.hasTray
        onOpenPopover: beside => root.shell.showPopover(beside)
    }
}
