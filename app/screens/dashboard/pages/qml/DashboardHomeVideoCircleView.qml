pragma ComponentBehavior: Bound

import QtQuick
import Vuruvizid.Design
import Vuruvizid.Dashboard

// The ball: a black circle with a green glow, the clip inside it cropped to
// a 220-point circle. Still on its first frame at home (a still picture of
// it), looping on the scan page (the player paints its pictures into the same
// circle).
Item {
    id: root

    property int videoState: DashboardHomeVideoController.Home

    implicitWidth: 235
    implicitHeight: 235

    DashboardHomeVideoController {
        id: playback
        state: root.videoState
        // The clip's pictures are painted into the circle like the still one.
        videoOutput: still
        stillOutput: still
    }

    GradientShadowCircleView {
        anchors.centerIn: parent
        width: 235
        height: 235
        fillColor: "black"
        shadowColor: Qt.rgba(0, 0.59, 0.45, 1)

        Item {
            id: frame
            width: 220
            height: 220

            DashboardVideoStillFrame {
                id: still
                objectName: "dashboardVideoStill"
                anchors.fill: parent
                visible: frame.width > 0 && frame.height > 0
            }
        }
    }

    Component.onCompleted: playback.appeared()
    Component.onDestruction: playback.disappeared()
}
