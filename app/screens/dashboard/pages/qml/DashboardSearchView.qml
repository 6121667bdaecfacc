import QtQuick
import Vuruvizid.Dashboard
import Vuruvizid.DashboardCards

// The scan page: the looping ball with its spinning half ring, "Analyzing
// <area> N%" over the step being run, and "Cancel".
Item {
    id: root

    property DashboardSharedViewModel sharedViewModel

    signal cancelTapped()

    DashboardSearchPresenter {
        id: presenter
        sharedViewModel: root.sharedViewModel
    }

    DashboardLayoutContentView {
        anchors.fill: parent
        sharedViewModel: root.sharedViewModel
        videoState: DashboardHomeVideoController.Scan
        title: presenter.title
        description: presenter.description
        buttonTitle: qsTr("Cancel")
        spinning: false
        onButtonClicked: root.cancelTapped()
    }
}
