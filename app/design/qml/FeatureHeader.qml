import QtQuick
import Vuruvizid.Design

// A page header: a title drawn with the text gradient and, when there is one,
// a subtitle under it. It shows the strings it is given as they are.
Item {
    id: header

    property string title
    property string subtitle
    property bool hasSubtitle: false

    implicitHeight: 128
    height: 128

    Column {
        anchors.top: parent.top
        anchors.topMargin: 48
        width: parent.width
        spacing: 14

        DSText {
            objectName: "featureHeaderTitle"
            width: parent.width
            text: header.title
            fontWeight: DSFontWeight.Regular
            fontSize: 25
            targetLineHeight: 40
            alignment: Text.AlignHCenter
            truncationMode: DSFont.Tail
            gradient: DSColor.MgrText1
            lineLimit: 1
            bottomPadding: header.hasSubtitle ? 3 : 0
        }
        DSText {
            objectName: "featureHeaderSubtitle"
            visible: header.hasSubtitle
            anchors.horizontalCenter: parent.horizontalCenter
            // Laid out 4 points low in its own view and drawn 2 points higher by the header.
            transform: Translate { y: 2 }
            text: header.subtitle
            fontWeight: DSFontWeight.Medium
            fontSize: 15
            targetLineHeight: 20
            colorRole: DSColor.SubheaderDark
            alignment: Text.AlignLeft
            truncationMode: DSFont.Tail
            lineLimit: 1
        }
    }
}
