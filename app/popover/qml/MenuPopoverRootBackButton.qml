import QtQuick
import Vuruvizid.Design
import Vuruvizid.Popover

// The back badge and the page title that head each detail page. Space,
// Return and the back key (Alt+Left) go back as a click does.
Pressable {
    id: root

    property string title
    property bool isHovered: false
    property bool isPressed: false
    signal clicked()

    implicitWidth: badge.width + 10 + label.implicitWidth
    implicitHeight: 32
    focusRingRadius: 16
    onKeyboardPressed: root.clicked()

    Accessible.role: Accessible.Button
    Accessible.name: qsTr("Back")
    Accessible.description: root.title
    Accessible.focusable: true
    Accessible.onPressAction: root.clicked()

    Shortcut {
        sequences: ["Alt+Left", "Ctrl+Left"]
        enabled: root.visible
        onActivated: root.clicked()
    }

    Item {
        id: badge
        width: 32
        height: 32
        anchors.verticalCenter: parent.verticalCenter
        Rectangle {
            anchors.fill: parent
            radius: 16
            color: Qt.rgba(1, 1, 1, 0.08)
            opacity: root.isHovered || root.isPressed ? 1 : 0
            Behavior on opacity { NumberAnimation { duration: 150; easing.type: Easing.InOutQuad } }
        }
        Image {
            anchors.centerIn: parent
            width: 14
            height: 12
            source: PopoverAssets.image("menu_popover_details_route_back")
        }
    }
    DSText {
        id: label
        anchors.left: badge.right
        anchors.leftMargin: 10
        anchors.verticalCenter: parent.verticalCenter
        text: root.title
        fontSize: 16
        fontWeight: DSFontWeight.Semibold
        colorRole: DSColor.Text90
        lineLimit: 1
    }
    MouseArea {
        anchors.fill: parent
        hoverEnabled: true
        onContainsMouseChanged: root.isHovered = containsMouse
        onPressedChanged: root.isPressed = pressed
        onClicked: root.clicked()
    }
}
