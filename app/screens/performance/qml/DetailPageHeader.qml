import QtQuick
import Vuruvizid.Design

// The header of a detail page: the back button at the top, the title, and a
// line of two texts below it. 60 points high, 60 above and 40 below.
Item {
    id: root

    property string title
    property string leadingText
    property int leadingColor: DSColor.Text80
    property string trailingText
    property var trailingColor: undefined

    signal backClicked()

    height: 60 + 60 + 40

    RootBackMiniButton {
        objectName: "detailBackButton"
        y: 60
        onClicked: root.backClicked()
    }
    Column {
        x: 32 + 16
        y: 60
        spacing: 6
        DSText {
            text: root.title
            fontSize: 20
            fontWeight: DSFontWeight.Medium
            colorRole: DSColor.Text90
            targetLineHeight: 40
        }
        Row {
            spacing: 8
            DSText {
                objectName: "detailLeadingText"
                text: root.leadingText
                fontSize: 15
                fontWeight: DSFontWeight.Regular
                colorRole: root.leadingColor
                targetLineHeight: 20
            }
            DSText {
                objectName: "detailTrailingText"
                text: root.trailingText
                fontSize: 15
                fontWeight: DSFontWeight.Regular
                colorRole: root.trailingColor
                targetLineHeight: 20
            }
        }
    }
}
