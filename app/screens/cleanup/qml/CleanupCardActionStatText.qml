import QtQuick
import Vuruvizid.Design

// The action card's headline figure: a description and, under it, the number
// and its unit on one baseline.
Column {
    id: stat

    property string description
    property int descriptionColor: DSColor.Positive
    property string number
    property string unit
    property bool hasValue: false

    spacing: 15

    DSText {
        objectName: "cleanupStatDescription"
        anchors.horizontalCenter: parent.horizontalCenter
        text: stat.description
        fontWeight: DSFontWeight.Regular
        fontSize: 14
        targetLineHeight: 20
        colorRole: stat.descriptionColor
        truncationMode: DSFont.Tail
    }
    Row {
        visible: stat.hasValue
        anchors.horizontalCenter: parent.horizontalCenter
        spacing: 4

        DSText {
            id: number
            objectName: "cleanupStatNumber"
            text: stat.number
            fontWeight: DSFontWeight.Semibold
            fontSize: 32
            targetLineHeight: 36
            colorRole: DSColor.Text90
        }
        DSText {
            objectName: "cleanupStatUnit"
            anchors.baseline: number.baseline
            text: stat.unit
            fontWeight: DSFontWeight.Semibold
            fontSize: 20
            targetLineHeight: 28
            colorRole: DSColor.Text90
        }
    }
}
