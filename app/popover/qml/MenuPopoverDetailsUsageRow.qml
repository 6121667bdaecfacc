import QtQuick
import Vuruvizid.Design

// A legend line: a coloured dot and its text.
Row {
    id: root

    property color dotColor: "white"
    property Gradient dotGradient: null
    property string text

    spacing: 8

    Rectangle {
        anchors.verticalCenter: parent.verticalCenter
        width: 6
        height: 6
        radius: 3
        color: root.dotColor
        gradient: root.dotGradient
    }
    DSText { text: root.text; fontSize: 13; fontWeight: DSFontWeight.Regular; colorRole: DSColor.Text80; lineLimit: 1 }
}
