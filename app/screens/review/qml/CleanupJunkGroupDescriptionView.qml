import QtQuick
import Vuruvizid.Design

// The card that heads a category's list with the category's explanation.
Rectangle {
    id: root

    property string text

    implicitHeight: label.implicitHeight + 2 * 14
    radius: 8
    color: DSColor.shade40

    DSText {
        id: label
        objectName: "groupDescription"
        x: 16
        y: 14
        width: root.width - 2 * 16
        textFormat: Text.PlainText
        text: root.text
        fontSize: 14
        fontWeight: DSFontWeight.Regular
        colorRole: DSColor.Subheader
        targetLineHeight: 22
    }
}
