import QtQuick
import Vuruvizid.Design

// The launch-at-load switch: a 36 by 18 track with a 20-point thumb at the
// trailing end when on; a tap, Space or Return ask for the other value.
Pressable {
    id: root

    property bool isOn: false
    // What the switch turns on and off, for a screen reader.
    property string accessibleName: ""

    signal toggled(bool value)

    width: 36
    height: 20
    focusRingRadius: 10
    onKeyboardPressed: root.toggled(!root.isOn)

    Accessible.role: Accessible.CheckBox
    Accessible.name: root.accessibleName
    Accessible.checkable: true
    Accessible.checked: root.isOn
    Accessible.focusable: true
    Accessible.onToggleAction: root.toggled(!root.isOn)
    Accessible.onPressAction: root.toggled(!root.isOn)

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
