import QtQuick
import QtQuick.Window
import Vuruvizid.Design
import Vuruvizid.Shell

// The main window: 1202 by 762, fixed, dark. The background of the current
// route, the sidebar and the page; the confirmation alert of the leave
// guard; the terms gate over everything until the terms are accepted.
Window {
    id: window
    objectName: "MainWindow"

    required property QtObject shell

    width: 1202
    height: 762
    minimumWidth: 1202
    maximumWidth: 1202
    minimumHeight: 762
    maximumHeight: 762
    color: "#050F16"
    title: "Vuruvizid"

    // The appearance work runs each time the content comes on screen again
    // (for example reopened from the tray); its once-only steps guard themselves.
    onVisibleChanged: if (visible) shell.launchTasks.onAppear()
    onActiveChanged: if (active) shell.launchTasks.onDidBecomeActive()
    onClosing: shell.mainWindow.dismissLogin()

    Shortcut {
        sequence: "Ctrl+U"
        enabled: window.shell.updater.canCheckForUpdates
        onActivated: window.shell.updater.checkForUpdates()
    }

    LayoutMainView {
        id: layout
        anchors.fill: parent
        backgroundImageName: window.shell.mainWindow.backgroundImageName
        sidebar: window.shell.sidebar

        RootNavigationView {
            anchors.fill: parent
            model: window.shell.mainWindow
            hasTray: window.shell.hasTray
            onOpenPopover: window.shell.showPopover()
        }
    }

    AlertDialog {
        id: confirmAlert
        title: qsTr("Confirm")
        message: window.shell.navigation.confirmDialogMessage
        isPresented: window.shell.navigation.showConfirmDialog
        primaryTitle: qsTr("Leave")
        primaryRole: "destructive"
        secondaryTitle: qsTr("Stay")
        secondaryRole: "cancel"
        onPrimaryTriggered: window.shell.navigation.leave()
        onSecondaryTriggered: window.shell.navigation.cancelLeave()
    }

    // The answer of "Check for Updates…": it only informs, and opens the
    // download page in the browser when asked.
    AlertDialog {
        id: updateAlert
        title: qsTr("Check for Updates…")
        message: window.shell.updater.resultText
        primaryTitle: window.shell.updater.updateAvailable ? qsTr("Open Download Page") : qsTr("OK")
        secondaryTitle: window.shell.updater.updateAvailable ? qsTr("Later") : ""
        onPrimaryTriggered: if (window.shell.updater.updateAvailable) window.shell.updater.openDownloadPage()
        onDismissed: isPresented = false
        Connections {
            target: window.shell.updater
            function onCheckFinished() {
                window.shell.raiseMainWindow()
                updateAlert.isPresented = true
            }
        }
    }

    TermsGateView {
        anchors.fill: parent
        model: window.shell.terms
    }
}
