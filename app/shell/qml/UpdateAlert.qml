import QtQuick
import Vuruvizid.Design
import Vuruvizid.Shell

// The answer of "Check for Updates…": it only informs, and opens the
// download page in the browser when asked.
Item {
    id: root

    required property UpdateChecker updater

    AlertDialog {
        title: qsTr("Check for Updates…")
        message: root.updater.resultText
        isPresented: true
        primaryTitle: root.updater.resultPrimaryTitle
        secondaryTitle: root.updater.resultSecondaryTitle
        onPrimaryTriggered: root.updater.openDownloadPage()
        onDismissed: root.updater.dismissResult()
    }
}
