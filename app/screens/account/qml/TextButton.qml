import QtQuick

// A text-like button: its content rests at 0.6 opacity, shows 0.8 under the
// pointer and 0.4 when disabled, and shrinks to 0.98 while pressed.
Item {
    id: root

    property bool underline: false
    default property alias content: holder.data
    readonly property bool hovered: mouse.containsMouse

    signal clicked()

    implicitWidth: holder.childrenRect.width
    implicitHeight: holder.childrenRect.height
    opacity: !enabled ? 0.4 : hovered ? 0.8 : 0.6
    scale: mouse.pressed ? 0.98 : 1
    Behavior on opacity { NumberAnimation { duration: 150 } }
    Behavior on scale { NumberAnimation { duration: 120; easing.type: Easing.OutQuad } }

    Accessible.role: Accessible.Link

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
