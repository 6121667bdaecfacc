import QtQuick
import Vuruvizid.Design
import Vuruvizid.Dashboard
import Vuruvizid.DashboardCards

// The dashboard home: the still ball, the question, the last scan's date (or
// an invitation) and "Check My Computer". The access alert and its waiting
// overlay are carried but nothing raises them on Linux.
Item {
    id: root

    property DashboardSharedViewModel sharedViewModel
    property DashboardHomeViewModel viewModel

    signal checkTapped()

    DashboardLayoutContentView {
        anchors.fill: parent
        sharedViewModel: root.sharedViewModel
        videoState: DashboardHomeVideoController.Home
        title: DashboardTexts.homeTitle
        description: root.viewModel.lastScanDescription
        buttonTitle: DashboardTexts.homeButtonTitle
        spinning: false
        onButtonClicked: root.checkTapped()
    }

    AlertDialog {
        isPresented: root.viewModel.isAccessAlertPresented
        title: DashboardTexts.accessAlertTitle
        message: DashboardTexts.accessAlertMessage
        primaryTitle: qsTr("Open Settings")
        secondaryTitle: qsTr("Cancel")
        onPrimaryTriggered: root.viewModel.openSettingsTapped()
        onSecondaryTriggered: root.viewModel.cancelAccessAlert()
    }

    BlockingOverlayView {
        visible: root.viewModel.viewState === DashboardHomeViewModel.WaitingForFullDiskAccess
        title: DashboardTexts.waitingForAccessTitle
        isLoading: true
        onCancelRequested: root.viewModel.cancelWaitingForAccess()
    }
}
