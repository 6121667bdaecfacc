import QtQuick
import Vuruvizid.Design

// A text-like button: its content rests at 0.6 opacity, shows 0.8 under the
// pointer or the keyboard focus and 0.4 when disabled, and shrinks to 0.98
// while pressed. Space or Return press it as a click does.
Pressable {
    id: root

    property bool underline: false
    // What a screen reader calls the link (its content may be a picture alone).
    property string accessibleName: ""
    default property alias content: holder.data
    readonly property bool hovered: mouse.containsMouse

    signal clicked()

    implicitWidth: holder.childrenRect.width
    implicitHeight: holder.childrenRect.height
    opacity: !enabled ? 0.4 : hovered || activeFocus ? 0.8 : 0.6
    focusRingRadius: 4
    onKeyboardPressed: root.clicked()
    scale: mouse.pressed ? 0.98 : 1
    Behavior on opacity { NumberAnimation { duration: 150 } }
    Behavior on scale { NumberAnimation { duration: 120; easing.type: Easing.OutQuad } }

    Accessible.role: Accessible.Link
    Accessible.name: root.accessibleName
    Accessible.focusable: true
    Accessible.onPressAction: root.clicked()

    Item {
        id: holder
        width: childrenRect.width
        height: childrenRect.height
    }

    MouseArea {
        id: mouse
        anchors.fill: parent
        hoverEnabled: true
        cursorShape: Qt.PointingHandCursor
        onClicked: root.clicked()
    }
}
