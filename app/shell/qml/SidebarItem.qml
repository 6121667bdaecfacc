import QtQuick
import Vuruvizid.Design

// One sidebar button, 90 x 100 points. Active (selected or hovered) shows the
// hover icon, the bright title and the soft gradient plate behind.
Item {
    id: root

    property string title
    property string iconBaseName
    property bool isSelected: false
    property bool isHovered: false
    readonly property bool active: isSelected || isHovered

    signal activated()

    width: 90
    height: 100

    Accessible.role: Accessible.Button
    Accessible.name: title
    Accessible.onPressAction: root.activated()

    Rectangle {
        anchors.fill: parent
        radius: 12
        scale: root.active ? 1.0 : 0.96
        opacity: root.active ? 0.25 : 0
        gradient: Gradient {
            GradientStop { position: 0; color: DSColor.hexWithOpacity("#7EFFEA", 0.4) }
            GradientStop { position: 1; color: DSColor.hexWithOpacity("#7EFFEA", 0.12) }
        }
        Behavior on scale { NumberAnimation { duration: 100; easing.type: Easing.InOutQuad } }
        Behavior on opacity { NumberAnimation { duration: 100; easing.type: Easing.InOutQuad } }
    }

    Column {
        anchors.centerIn: parent
        spacing: 10

        Image {
            anchors.horizontalCenter: parent.horizontalCenter
            width: 30
            height: 30
            source: "assets/" + root.iconBaseName + (root.active ? "_hover" : "") + ".svg"
            sourceSize: Qt.size(60, 60)
            fillMode: Image.PreserveAspectFit
        }
        DSText {
            anchors.horizontalCenter: parent.horizontalCenter
            text: root.title
            fontSize: 12
            fontWeight: DSFontWeight.Regular
            colorRole: root.active ? DSColor.Text100 : DSColor.Text50
        }
    }

    HoverHandler { onHoveredChanged: root.isHovered = hovered }
    TapHandler { onTapped: root.activated() }
}
