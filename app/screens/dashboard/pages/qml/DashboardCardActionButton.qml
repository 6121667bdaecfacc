import QtQuick
import Vuruvizid.Design
import Vuruvizid.Dashboard

// A result card's call-to-action: a 246 × 36 plate, darker while hovered or
// pressed; the action runs on release, or on Space or Return from the keyboard.
Pressable {
    id: root

    property string title

    signal clicked()

    DashboardCardActionButtonLook {
        id: look
    }

    width: look.width
    height: look.height
    focusRingRadius: look.cornerRadius
    onKeyboardPressed: root.clicked()

    Accessible.role: Accessible.Button
    Accessible.name: root.title
    Accessible.focusable: true
    Accessible.onPressAction: root.clicked()

    Rectangle {
        anchors.fill: parent
        radius: look.cornerRadius
        color: look.background
        Behavior on color {
            ColorAnimation {
                duration: look.isPressed ? look.pressAnimationMs : look.hoverAnimationMs
                easing.type: Easing.InOutQuad
            }
        }
    }
    Row {
        anchors.fill: parent
        anchors.margins: 10
        spacing: 10
        DSText {
            anchors.verticalCenter: parent.verticalCenter
            widthCap: parent.width
            text: root.title
            fontSize: 13
            fontWeight: DSFontWeight.Regular
            colorRole: DSColor.Button
            lineLimit: 1
        }
    }
    MouseArea {
        anchors.fill: parent
        hoverEnabled: true
        onContainsMouseChanged: look.isHovered = containsMouse
        onPressedChanged: look.isPressed = pressed
        onClicked: root.clicked()
    }
}
