import QtQuick
import Vuruvizid.Design
import Vuruvizid.Review

// The row of one junk category in the All view: its check box, then icon,
// title, file count, size and arrow, which open the category.
Item {
    id: root

    property string title
    property string icon
    property string filesText
    property string sizeText
    property bool isSelected: false
    property real rowHeaderHeight: 70
    property size iconSize: Qt.size(34, 36)

    signal check()
    signal tap()

    implicitHeight: rowHeaderHeight

    Accessible.role: Accessible.ListItem
    Accessible.name: qsTr("%1, %2, %3").arg(root.title).arg(root.filesText).arg(root.sizeText)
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
        objectName: "groupCheckbox"
        x: 20
        anchors.verticalCenter: parent.verticalCenter
        size: 14
        isOn: root.isSelected
        accessibleName: root.title
        onToggled: root.check()
    }
    // Space or Return here opens the category, as a click does.
    Pressable {
        objectName: "groupOpenArea"
        focusRingRadius: 10
        onKeyboardPressed: root.tap()
        Accessible.role: Accessible.Button
        Accessible.name: root.title
        Accessible.focusable: true
        Accessible.onPressAction: root.tap()
        anchors.left: box.right
        anchors.leftMargin: 8
        anchors.right: parent.right
        anchors.rightMargin: 20
        height: root.rowHeaderHeight

        Image {
            id: iconImage
            x: 13
            anchors.verticalCenter: parent.verticalCenter
            width: root.iconSize.width
            height: root.iconSize.height
            sourceSize.width: root.iconSize.width * 2
            sourceSize.height: root.iconSize.height * 2
            source: "assets/" + root.icon + ".svg"
        }
        Row {
            anchors.left: iconImage.right
            anchors.leftMargin: 17
            anchors.right: trailing.left
            anchors.verticalCenter: parent.verticalCenter
            spacing: 10
            DSText {
                objectName: "groupTitle"
                textFormat: Text.PlainText
                text: root.title
                fontSize: 14
                fontWeight: DSFontWeight.Medium
                colorRole: DSColor.Text90
                lineLimit: 1
            }
            DSText {
                objectName: "groupFiles"
                textFormat: Text.PlainText
                text: root.filesText
                fontSize: 14
                fontWeight: DSFontWeight.Regular
                colorRole: DSColor.Text90
                lineLimit: 1
            }
        }
        Row {
            id: trailing
            anchors.right: parent.right
            anchors.verticalCenter: parent.verticalCenter
            spacing: 14
            DSText {
                objectName: "groupSize"
                anchors.verticalCenter: parent.verticalCenter
                textFormat: Text.PlainText
                text: root.sizeText
                fontSize: 15
                fontWeight: DSFontWeight.Medium
                colorRole: DSColor.Text90
            }
            Image {
                anchors.verticalCenter: parent.verticalCenter
                width: 16
                height: 16
                sourceSize.width: 32
                sourceSize.height: 32
                source: "assets/row-arrow.svg"
            }
        }
        TapHandler {
            onTapped: root.tap()
        }
    }
}
