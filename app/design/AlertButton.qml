import QtQuick
import Vuruvizid.Design

// One button of an alert: the prominent one filled, the other outlined.
Item {
    id: root

    property string title
    property bool prominent: false
    property bool destructive: false
    property bool hovered: false

    signal triggered()

    implicitHeight: 28
    implicitWidth: Math.max(96, caption.implicitWidth + 24)

    Accessible.role: Accessible.Button
    Accessible.name: title
    Accessible.onPressAction: root.triggered()

    Rectangle {
        anchors.fill: parent
        radius: 7
        color: root.prominent ? DSColor.hexWithOpacity(root.destructive ? "#FF5750" : "#00FFBB", root.hovered ? 0.32 : 0.22)
                              : Qt.rgba(1, 1, 1, root.hovered ? 0.12 : 0.07)
        border.width: 1
        border.color: root.prominent ? DSColor.hexWithOpacity(root.destructive ? "#FF5750" : "#00FFBB", 0.55)
                                     : Qt.rgba(1, 1, 1, 0.14)
    }
    Text {
        id: caption
        anchors.centerIn: parent
        text: root.title
        font: DSFont.font(13, DSFontWeight.Medium)
        color: root.prominent ? (root.destructive ? "#FFD9D7" : "#D9FFF4") : Qt.rgba(1, 1, 1, 0.85)
    }
    HoverHandler { onHoveredChanged: root.hovered = hovered }
    TapHandler { onTapped: root.triggered() }
}
