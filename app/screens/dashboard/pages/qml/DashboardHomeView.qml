pragma ComponentBehavior: Bound

import QtQuick
import Vuruvizid.Design
import Vuruvizid.Dashboard
import Vuruvizid.DashboardCards

// The dashboard home: the still ball, the question, the last scan's date (or
// an invitation) and "Check My Computer", and, when asked for, the access
// alert and its waiting overlay.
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

    // The access alert and its waiting overlay are made only while they show:
    // nothing raises them on Linux, and the home page is the first page drawn.
    // The alert is loaded by address, not named here: naming its type would
    // load its controls module with the first page.
    Loader {
        objectName: "accessAlertLoader"
        anchors.fill: parent
        active: root.viewModel.isAccessAlertPresented
        Component.onCompleted: setSource(Qt.resolvedUrl("DashboardAccessAlert.qml"), {viewModel: Qt.binding(() => root.viewModel)})
    }

    // (Not a Loader: Qt 6.4's Loader refuses this file's bound components.)
    BoundLoader {
        objectName: "waitingForAccessLoader"
        anchors.fill: parent
        active: root.viewModel.viewState === DashboardHomeViewModel.WaitingForFullDiskAccess
        sourceComponent: BlockingOverlayView {
            objectName: "waitingForAccessOverlay"
            title: DashboardTexts.waitingForAccessTitle
            isLoading: true
            onCancelRequested: root.viewModel.cancelWaitingForAccess()
        }
    }
}
