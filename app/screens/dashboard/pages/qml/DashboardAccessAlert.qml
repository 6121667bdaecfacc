import QtQuick
import Vuruvizid.Design
import Vuruvizid.Dashboard

// The home page's access alert, in a file of its own: the home page loads it
// by address when the alert shows, so the first page does not load the
// alert's controls module (its types and its library) with it.
Item {
    id: root

    property DashboardHomeViewModel viewModel

    AlertDialog {
        objectName: "accessAlert"
        isPresented: root.viewModel ? root.viewModel.isAccessAlertPresented : false
        title: DashboardTexts.accessAlertTitle
        message: DashboardTexts.accessAlertMessage
        primaryTitle: qsTr("Open Settings")
        secondaryTitle: qsTr("Cancel")
        onPrimaryTriggered: root.viewModel.openSettingsTapped()
        onSecondaryTriggered: root.viewModel.cancelAccessAlert()
    }
}
