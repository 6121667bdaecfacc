pragma ComponentBehavior: Bound

import QtQuick
import QtMultimedia
import Vuruvizid.Design
import Vuruvizid.Dashboard

// The ball: a black circle with a green glow, the clip inside it cropped to
// a 220-point circle. Still on its first frame at home (a still picture of
// it), looping on the scan page (the video).
Item {
    id: root

    property int videoState: DashboardHomeVideoController.Home

    implicitWidth: 235
    implicitHeight: 235

    DashboardHomeVideoController {
        id: playback
        state: root.videoState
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

            // The moving picture only where the clip plays: a video item
            // loads the media backend with its codecs, which the still home
            // circle does without. (Not a Loader: Qt 6.4's Loader refuses
            // this file's bound components.)
            BoundLoader {
                anchors.fill: parent
                active: root.videoState === DashboardHomeVideoController.Scan
                sourceComponent: Item {
                    // Drawn into a texture of its own and masked to the circle.
                    VideoOutput {
                        id: picture
                        objectName: "dashboardVideo"
                        anchors.fill: parent
                        visible: false
                        fillMode: VideoOutput.PreserveAspectCrop
                    }
                    Rectangle {
                        id: circleMask
                        anchors.fill: parent
                        radius: width / 2
                        visible: false
                    }
                    ShaderEffectSource {
                        id: pictureTexture
                        anchors.fill: parent
                        visible: false
                        hideSource: true
                        sourceItem: picture
                    }
                    AlphaMask {
                        anchors.fill: parent
                        visible: frame.width > 0 && frame.height > 0
                        source: pictureTexture
                        maskSource: circleMask
                    }
                    Component.onCompleted: playback.videoOutput = picture
                }
            }
            DashboardVideoStillFrame {
                id: still
                objectName: "dashboardVideoStill"
                anchors.fill: parent
                visible: frame.width > 0 && frame.height > 0
                         && root.videoState === DashboardHomeVideoController.Home
            }
        }
    }

    Component.onCompleted: playback.appeared()
    Component.onDestruction: playback.disappeared()
}
