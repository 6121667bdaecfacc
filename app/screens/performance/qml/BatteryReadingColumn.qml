import QtQuick
import Vuruvizid.Design

// One reading on the battery card's back: its label above its value.
Column {
    id: root

    property string label
    property string value
    property int valueColor: DSColor.Text80
    property int alignment: Text.AlignLeft

    spacing: 6

    DSText {
        width: root.width
        text: root.label
        fontSize: 12
        fontWeight: DSFontWeight.Regular
        colorRole: DSColor.Text80
        targetLineHeight: 16
        lineLimit: 1
        alignment: root.alignment
        topPadding: 5
        bottomPadding: 5
    }
    DSText {
        width: root.width
        text: root.value
        fontSize: 16
        fontWeight: DSFontWeight.Semibold
        colorRole: root.valueColor
        targetLineHeight: 20
        alignment: root.alignment
    }
}
