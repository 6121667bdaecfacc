import QtQuick
import Vuruvizid.Design

// A card's title line, with an optional coloured description at its end.
Item {
    id: root

    property string text
    property string description
    property int descriptionColor: DSColor.Positive

    implicitHeight: 20
    height: 20

    DSText {
        anchors.left: parent.left
        anchors.verticalCenter: parent.verticalCenter
        text: root.text
        fontSize: 13
        fontWeight: DSFontWeight.Semibold
        colorRole: DSColor.Text90
    }
    DSText {
        anchors.right: parent.right
        anchors.verticalCenter: parent.verticalCenter
        visible: root.description.length > 0
        text: root.description
        fontSize: 13
        fontWeight: DSFontWeight.Semibold
        colorRole: root.descriptionColor
    }
}
