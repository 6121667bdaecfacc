import QtQuick
import Vuruvizid.Design
import Vuruvizid.Review

// One folder kind of a category: check box, icon, title with its file
// count, a two-line description and the size. A click anywhere on the row,
// the box included, toggles it once.
Item {
    id: root

    property string title
    property string description
    property string icon
    property string filesText
    property string sizeText
    property bool isSelected: false
    property real rowHeight: 70
    property size iconSize: Qt.size(28, 28)

    signal tap()

    implicitHeight: rowHeight

    Accessible.role: Accessible.ListItem
    Accessible.name: qsTr("%1, %2, %3").arg(root.title).arg(root.filesText).arg(root.sizeText)
    Accessible.description: root.description
    Accessible.checkable: true
    Accessible.checked: root.isSelected

    ReviewRowBackground {
        anchors.fill: parent
        isHovered: hover.hovered
    }
    HoverHandler {
        id: hover
    }
    DSCheckbox {
        id: box
        objectName: "subgroupCheckbox"
        x: 20 + 4
        anchors.verticalCenter: parent.verticalCenter
        size: 14
        isOn: root.isSelected
        accessibleName: root.title
        onToggled: root.tap()
    }
    Item {
        objectName: "subgroupTapArea"
        anchors.left: box.right
        anchors.leftMargin: 12
        anchors.right: parent.right
        anchors.rightMargin: 20
        height: root.rowHeight

        Image {
            id: iconImage
            anchors.verticalCenter: parent.verticalCenter
            width: root.iconSize.width
            height: root.iconSize.height
            sourceSize.width: root.iconSize.width * 2
            sourceSize.height: root.iconSize.height * 2
            source: "assets/" + root.icon + ".svg"
        }
        Column {
            anchors.left: iconImage.right
            anchors.leftMargin: 12
            anchors.right: size.left
            anchors.rightMargin: 12
            anchors.verticalCenter: parent.verticalCenter
            spacing: 4
            Row {
                spacing: 8
                DSText {
                    objectName: "subgroupTitle"
                    textFormat: Text.PlainText
                    text: root.title
                    fontSize: 14
                    fontWeight: DSFontWeight.Semibold
                    colorRole: DSColor.Text100
                }
                DSText {
                    objectName: "subgroupFiles"
                    textFormat: Text.PlainText
                    text: root.filesText
                    fontSize: 14
                    fontWeight: DSFontWeight.Medium
                    colorRole: DSColor.Text90
                }
            }
            DSText {
                width: parent.width
                textFormat: Text.PlainText
                text: root.description
                fontSize: 13
                fontWeight: DSFontWeight.Regular
                colorRole: DSColor.Text70
                lineLimit: 2
            }
        }
        DSText {
            id: size
            objectName: "subgroupSize"
            anchors.right: parent.right
            anchors.rightMargin: 16
            anchors.verticalCenter: parent.verticalCenter
            textFormat: Text.PlainText
            text: root.sizeText
            fontSize: 15
            fontWeight: DSFontWeight.Medium
            colorRole: DSColor.Text90
        }
        TapHandler {
            onTapped: root.tap()
        }
    }
}
