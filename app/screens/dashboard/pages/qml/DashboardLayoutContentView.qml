import QtQuick
import Vuruvizid.Design
import Vuruvizid.Dashboard
import Vuruvizid.DashboardCards

// The page layout of the dashboard home and the scan page: the video circle
// (with a spinning half ring on the scan page), the title and description,
// and one call-to-action button, from the top.
Item {
    id: root

    // Observed so the page follows every change of the flow; nothing is read from it.
    property DashboardSharedViewModel sharedViewModel
    property int videoState: DashboardHomeVideoController.Home
    property string title
    property string description
    property string buttonTitle
    property bool spinning: false

    signal buttonClicked()

    readonly property bool showsRing: root.videoState === DashboardHomeVideoController.Scan

    Column {
        anchors.horizontalCenter: parent.horizontalCenter
        width: parent.width
        spacing: 0

        Item {
            objectName: "dashboardCircleStack"
            anchors.horizontalCenter: parent.horizontalCenter
            width: 235
            height: 115 + 235 + 83

            DashboardHomeVideoCircleView {
                x: 0
                y: 115
                width: 235
                height: 235
                videoState: root.videoState
            }
            GradientProgressRing {
                objectName: "dashboardScanRing"
                visible: root.showsRing
                x: 0
                y: 115
                width: 235
                height: 235
                progress: 0.5
                ringStyle: GradientProgressRingPresets.preset235
                theme: GradientProgressRingPresets.standardTheme
                spin: root.spinning
                spinPeriod: 1.2
            }
        }
        IntroTextView {
            objectName: "dashboardIntro"
            width: parent.width
            title: root.title
            description: root.description
            titleSpacing: 14
            showBottomPadding: true
        }
        Item {
            width: 1
            height: 55
        }
        ActionButton {
            objectName: "dashboardCallToAction"
            anchors.horizontalCenter: parent.horizontalCenter
            title: root.buttonTitle
            buttonState: ActionButtonState.Normal
            style: ActionButtonStyle.CtaShadow
            onClicked: root.buttonClicked()
        }
    }

    // The ring starts turning just after it comes on screen and stops when it leaves.
    Timer {
        interval: 50
        running: root.showsRing
        onTriggered: root.spinning = true
    }
    Component.onDestruction: root.spinning = false
}
