import QtQuick
import QtQuick.Window
import Vuruvizid.Design
import Vuruvizid.Shell

// The main window: 1202 by 762, fixed, dark. The background of the current
// route, the sidebar and the page; the confirmation alert of the leave
// guard; the terms gate until the terms are accepted. The content is made
// asynchronously after the window shows, and what it does not show (the
// alerts, an accepted gate) only when it is due.
Window {
    id: window
    objectName: "MainWindow"

    required property ShellFrame shell

    width: 1202
    height: 762
    minimumWidth: 1202
    maximumWidth: 1202
    minimumHeight: 762
    maximumHeight: 762
    color: DSColor.paintColor(DSColor.WindowBackground)
    title: "Vuruvizid"

    onClosing: window.shell.mainWindow.dismissLogin()

    // Popups (the alerts) blur the whole window behind them, page text included.
    Backdrop.item: content

    Shortcut {
        sequence: "Ctrl+U"
        enabled: window.shell.updater.canCheckForUpdates
        onActivated: window.shell.updater.checkForUpdates()
    }

    // Made while the window already shows its colour, so the window comes up
    // as fast as an empty one and fills in over the next frames.
    // Made once the terms are accepted: until then the sheet is all there is
    // to use, so no key, click or screen reader reaches a page behind it
    // (Space on a page's button would scan and clean before any agreement).
    LoadedWhile {
        id: content
        objectName: "mainContentLoader"
        anchors.fill: parent
        focus: true
        asynchronous: true
        when: !window.shell.terms.isPresented
        file: "MainWindowContent.qml"
        properties: ({ shell: window.shell })
    }

    LoadedWhile {
        objectName: "confirmAlertLoader"
        anchors.fill: parent
        when: window.shell.navigation.showConfirmDialog
        file: "ConfirmAlert.qml"
        properties: ({ navigation: window.shell.navigation })
    }

    LoadedWhile {
        anchors.fill: parent
        when: window.shell.updater.isResultPresented
        file: "UpdateAlert.qml"
        properties: ({ updater: window.shell.updater })
    }

    LoadedWhile {
        objectName: "termsGateLoader"
        anchors.fill: parent
        // Every key goes to the sheet while it shows.
        focus: window.shell.terms.isPresented
        when: window.shell.terms.isPresented
        file: "TermsGateView.qml"
        properties: ({ model: window.shell.terms, backgroundName: window.shell.mainWindow.backgroundName })
    }
}
