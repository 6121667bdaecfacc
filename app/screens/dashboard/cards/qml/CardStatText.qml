import QtQuick
import Vuruvizid.Design

// A statistic: a large figure with its unit over a small description, with
// an optional word right after the description in its own colour.
Item {
    id: root

    property bool showsValue: false
    property string number
    property string unit
    property string description
    property bool hasHighlightedWord: false
    property string highlightedWord
    property int highlightedColorRole: DSColor.Text90
    property real topPadding: 0

    implicitHeight: topPadding + Math.max(54, content.implicitHeight)

    Column {
        id: content
        anchors.top: parent.top
        anchors.topMargin: root.topPadding
        anchors.horizontalCenter: parent.horizontalCenter
        spacing: 0

        Row {
            anchors.horizontalCenter: parent.horizontalCenter
            visible: root.showsValue
            spacing: 6
            bottomPadding: 4

            DSText {
                id: numberText
                text: root.number
                textFormat: Text.PlainText
                fontWeight: DSFontWeight.Semibold
                fontSize: 30
                colorRole: DSColor.Text90
            }
            DSText {
                // Both texts stand on the figure's baseline.
                anchors.baseline: numberText.baseline
                text: root.unit
                textFormat: Text.PlainText
                fontWeight: DSFontWeight.Semibold
                fontSize: 20
                colorRole: DSColor.Text90
            }
        }
        Row {
            anchors.horizontalCenter: parent.horizontalCenter
            spacing: 0

            DSText {
                objectName: "statDescription"
                text: root.description
                textFormat: Text.PlainText
                fontWeight: DSFontWeight.Regular
                fontSize: 12
                targetLineHeight: 20
                colorRole: DSColor.Text90
            }
            DSText {
                visible: root.hasHighlightedWord
                text: root.highlightedWord
                textFormat: Text.PlainText
                fontWeight: DSFontWeight.Regular
                fontSize: 12
                targetLineHeight: 20
                colorRole: root.highlightedColorRole
            }
        }
    }
}
