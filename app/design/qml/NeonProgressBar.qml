import QtQuick
import Vuruvizid.Design

// A thin rounded bar filled from the leading edge; the caller keeps progress in 0...1.
Item {
    id: root

    property real progress: 0
    property color trackColor: DSColor.paintColor(DSColor.ProgressTrack)
    property color fillColor: DSColor.textColor(DSColor.Positive)

    implicitWidth: 200
    implicitHeight: 4
    height: 4

    Rectangle {
        anchors.fill: parent
        radius: 4
        color: root.trackColor
    }
    Rectangle {
        height: parent.height
        width: root.width * root.progress
        radius: 4
        color: root.fillColor
        Behavior on width { NumberAnimation { duration: 350; easing.type: Easing.OutQuad } }
    }
}
