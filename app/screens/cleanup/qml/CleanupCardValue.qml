import QtQuick
import Vuruvizid.Design
import Vuruvizid.Cleanup

// The amount shown on a category card: the number large, the unit smaller,
// on one baseline, at the bottom of a block 36 points high.
Item {
    id: root

    property string value
    readonly property var parts: CleanupFigures.split(root.value)

    implicitWidth: row.width
    implicitHeight: 36

    Row {
        id: row
        anchors.bottom: parent.bottom
        spacing: 4

        DSText {
            id: number
            text: root.parts.number
            fontWeight: DSFontWeight.Semibold
            fontSize: 30
            targetLineHeight: 30
            colorRole: DSColor.Text90
        }
        DSText {
            anchors.baseline: number.baseline
            // A text without a unit keeps a one-space unit, as the card is drawn.
            text: root.parts.unit.length > 0 ? root.parts.unit : " "
            fontWeight: DSFontWeight.Semibold
            fontSize: 20
            targetLineHeight: 20
            colorRole: DSColor.Text90
        }
    }
}
