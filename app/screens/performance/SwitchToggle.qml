import QtQuick
import Vuruvizid.Design

// The launch-at-load switch: a 36 by 18 track with a 20-point thumb at the
// trailing end when on; a tap asks for the other value.
Item {
    id: root

    property bool isOn: false

    signal toggled(bool value)

    width: 36
    height: 20

    Rectangle {
        anchors.verticalCenter: parent.verticalCenter
        width: 36
        height: 18
        radius: 9
        color: Assets.color("performance_toggle_background")
    }
    Rectangle {
        anchors.verticalCenter: parent.verticalCenter
        x: root.isOn ? root.width - width : 0
        width: 20
        height: 20
        radius: 10
        color: Assets.color(root.isOn ? "performance_positive_green" : "performance_text_60")
        Behavior on x { NumberAnimation { duration: 200; easing.type: Easing.InOutQuad } }
    }
    TapHandler {
        onTapped: root.toggled(!root.isOn)
    }
}
