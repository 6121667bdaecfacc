import QtQuick
import Vuruvizid.Design

// A round icon button that widens into a pill showing its label while hovered,
// or always when forced. Keyboard focus widens it as the pointer does.
Pressable {
    id: root

    property string label
    property string iconName
    property string hoverIconName: iconName
    property real collapsedSize: 40
    property bool forceExpand: false
    // Pointer flags; kept by the button, settable for previews.
    property bool isHovered: false
    property bool isPressed: false
    // Duration of every expand and collapse (a spring of response 0.28 in the original curve).
    property int animationDuration: 280

    readonly property bool expanded: isHovered || forceExpand || activeFocus

    signal clicked()

    implicitHeight: collapsedSize
    implicitWidth: expanded ? Math.max(collapsedSize, row.implicitWidth) + 24 : collapsedSize
    width: implicitWidth
    height: implicitHeight
    Behavior on implicitWidth { NumberAnimation { duration: root.animationDuration; easing.type: Easing.OutBack; easing.overshoot: 0.6 } }

    focusRingRadius: height / 2
    onKeyboardPressed: root.clicked()

    Accessible.role: Accessible.Button
    Accessible.name: label
    Accessible.focusable: true
    Accessible.onPressAction: root.clicked()

    Rectangle {
        anchors.fill: parent
        radius: Math.min(height / 2, root.expanded ? 40 : root.collapsedSize / 2)
        color: Assets.color("expanding_button_background")
        border.width: 1
        border.color: Qt.rgba(1, 1, 1, 0.08)
        clip: true
    }

    Row {
        id: row
        anchors.centerIn: parent
        spacing: root.expanded ? 8 : 0

        DSText {
            anchors.verticalCenter: parent.verticalCenter
            visible: root.expanded
            text: root.label
            fontSize: 13
            fontWeight: DSFontWeight.Regular
            colorRole: root.isPressed ? DSColor.Text100 : DSColor.Text90
            lineLimit: 1
        }
        Item {
            anchors.verticalCenter: parent.verticalCenter
            width: root.collapsedSize / 2 + (root.expanded ? 4 : 0)
            height: root.collapsedSize / 2
            Image {
                anchors.right: parent.right
                width: root.collapsedSize / 2
                height: width
                source: Assets.image(root.iconName)
                sourceSize.width: width * 2
                sourceSize.height: height * 2
                fillMode: Image.PreserveAspectFit
                opacity: root.expanded ? 0 : 1
                Behavior on opacity { NumberAnimation { duration: root.animationDuration } }
            }
            Image {
                anchors.right: parent.right
                width: root.collapsedSize / 2
                height: width
                source: Assets.image(root.hoverIconName)
                sourceSize.width: width * 2
                sourceSize.height: height * 2
                fillMode: Image.PreserveAspectFit
                opacity: root.expanded ? 1 : 0
                Behavior on opacity { NumberAnimation { duration: root.animationDuration } }
            }
        }
    }

    HoverHandler {
        onHoveredChanged: root.isHovered = hovered
    }
    MouseArea {
        anchors.fill: parent
        onPressedChanged: root.isPressed = pressed
        onClicked: root.clicked()
    }
}
