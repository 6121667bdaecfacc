import QtQuick
import Vuruvizid.Design

// The memory card's vertical fill bar; the fill follows the clamped percent
// with an ease-out of 0.6 s, from empty when first shown. A move of less than
// a pixel of the bar (one percent is half a pixel) is drawn at once: eased, it
// would draw every frame of the 0.6 s for no motion anyone sees.
Item {
    id: root

    property real fill: 0          // 0…1, already clamped
    property real inset: 2
    property real animatedFill: 0
    readonly property real track: height - 2 * inset
    property bool easesNextMove: true

    implicitWidth: 34
    implicitHeight: 54
    Component.onCompleted: animatedFill = fill
    onFillChanged: {
        easesNextMove = Math.abs(fill - animatedFill) * track >= 1
        animatedFill = fill
    }
    Behavior on animatedFill {
        enabled: root.easesNextMove
        NumberAnimation { duration: 600; easing.type: Easing.OutQuad }
    }

    Rectangle {
        anchors.fill: parent
        radius: 4
        color: DSColor.shade40
    }
    Rectangle {
        x: root.inset
        width: root.width - 2 * root.inset
        height: root.animatedFill * root.track
        y: root.height - root.inset - height
        radius: 2
        gradient: Gradient {
            GradientStop { position: 0; color: DSColor.paintColor(DSColor.MeterStart) }
            GradientStop { position: 1; color: DSColor.paintColor(DSColor.MeterEnd) }
        }
    }
}
