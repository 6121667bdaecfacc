import QtQuick
import Vuruvizid.Design

// The back of the battery row: capacity, temperature and cycle count, each a
// small label over its value in the colour of its verdict.
Item {
    id: root

    // [{label, value, colorRole}], left to right.
    property var columns: []

    implicitHeight: 64

    Row {
        anchors.fill: parent
        anchors.topMargin: 10

        Repeater {
            model: root.columns
            delegate: Column {
                id: column
                required property var modelData
                required property int index
                width: parent ? parent.width / 3 : 0
                spacing: 6

                DSText {
                    width: column.width
                    alignment: column.index === 0 ? Text.AlignLeft : column.index === 1 ? Text.AlignHCenter : Text.AlignRight
                    text: column.modelData.label
                    textFormat: Text.PlainText
                    fontWeight: DSFontWeight.Medium
                    fontSize: 12
                    colorRole: DSColor.Text80
                    lineLimit: 1
                    topPadding: 5
                    bottomPadding: 3
                }
                DSText {
                    width: column.width
                    alignment: column.index === 0 ? Text.AlignLeft : column.index === 1 ? Text.AlignHCenter : Text.AlignRight
                    text: column.modelData.value
                    textFormat: Text.PlainText
                    fontWeight: DSFontWeight.Bold
                    fontSize: 14
                    colorRole: column.modelData.colorRole
                }
            }
        }
    }
}
