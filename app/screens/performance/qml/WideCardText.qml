import QtQuick
import Vuruvizid.Design

// The right side of a wide card: a headline over a big figure, aligned to
// the trailing edge, or the feature's description when there are no figures.
Item {
    id: root

    property bool showsFigures: false
    property string headline
    property var headlineColor: undefined
    property string figure
    property string description

    Column {
        visible: root.showsFigures
        anchors.right: parent.right
        anchors.rightMargin: 20
        anchors.verticalCenter: parent.verticalCenter
        spacing: 10
        DSText {
            objectName: "wideCardHeadline"
            anchors.right: parent.right
            text: root.headline
            fontSize: 14
            fontWeight: DSFontWeight.Regular
            colorRole: root.headlineColor
        }
        DSText {
            objectName: "wideCardFigure"
            anchors.right: parent.right
            text: root.figure
            fontSize: 30
            fontWeight: DSFontWeight.Semibold
            colorRole: DSColor.Text90
        }
    }
    DSText {
        visible: !root.showsFigures
        width: root.width
        anchors.verticalCenter: parent.verticalCenter
        text: root.description
        fontSize: 13
        fontWeight: DSFontWeight.Regular
        colorRole: DSColor.Subheader
        lineSpacing: 4
    }
}
