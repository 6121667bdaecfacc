pragma ComponentBehavior: Bound

import QtQuick
import QtQuick.Controls.Basic
import Vuruvizid.Design
import Vuruvizid.Review

// The card of one category: check box, icon, title, number of files, size;
// opened (a category chosen), the category's sentence and its files.
Item {
    id: root

    required property int index
    required property string title
    required property string countText
    required property string sizeText
    required property string icon
    required property string groupDescription
    required property bool isSelected
    required property var files
    property bool isExpanded: false
    property real rowHeaderHeight: 70
    property size iconSize: Qt.size(34, 36)
    property real maxListHeight: 374
    property string showInFolderTitle: qsTr("Show in Folder")

    signal groupCheckChanged()
    // A click on a closed card: the list opens its category.
    signal clicked()
    signal fileToggled(int fileIndex)
    signal revealRequested(string path)

    implicitHeight: column.implicitHeight

    ReviewRowBackground {
        anchors.fill: parent
        // Only a closed block brightens under the pointer.
        isHovered: cardHover.hovered && !root.isExpanded
    }
    HoverHandler { id: cardHover }
    MouseArea {
        anchors.fill: parent
        enabled: !root.isExpanded
        onClicked: root.clicked()
    }

    Column {
        id: column
        width: parent.width

        // A closed card opens its category from the keyboard as from a click.
        Pressable {
            objectName: "largeOldGroupHeader"
            width: parent.width
            height: root.rowHeaderHeight
            pressable: !root.isExpanded
            focusRingRadius: 10
            onKeyboardPressed: root.clicked()

            Accessible.role: Accessible.ListItem
            Accessible.name: qsTr("%1, %2, %3").arg(root.title).arg(root.countText).arg(root.sizeText)
            Accessible.checkable: true
            Accessible.checked: root.isSelected
            Accessible.focusable: !root.isExpanded
            Accessible.onPressAction: if (!root.isExpanded) root.clicked()

            Row {
                anchors.left: parent.left
                anchors.leftMargin: 20
                anchors.verticalCenter: parent.verticalCenter

                DSCheckbox {
                    objectName: "largeOldGroupCheckbox"
                    anchors.verticalCenter: parent.verticalCenter
                    size: 14
                    isOn: root.isSelected
                    accessibleName: root.title
                    onToggled: root.groupCheckChanged()
                }
                Item { width: 13; height: 1 }
                Image {
                    anchors.verticalCenter: parent.verticalCenter
                    width: root.iconSize.width
                    height: root.iconSize.height
                    source: "assets/" + root.icon + ".svg"
                    sourceSize.width: 68
                    sourceSize.height: 72
                    fillMode: Image.PreserveAspectFit
                }
                Item { width: 17; height: 1 }
                Row {
                    anchors.verticalCenter: parent.verticalCenter
                    spacing: 10
                    DSText {
                        objectName: "largeOldGroupTitle"
                        text: root.title
                        fontSize: 14
                        fontWeight: DSFontWeight.Medium
                        colorRole: DSColor.Text90
                        lineLimit: 1
                    }
                    DSText {
                        objectName: "largeOldGroupCount"
                        text: root.countText
                        fontSize: 14
                        fontWeight: DSFontWeight.Regular
                        colorRole: DSColor.Text90
                        lineLimit: 1
                    }
                }
            }
            Row {
                anchors.right: parent.right
                anchors.rightMargin: 20
                anchors.verticalCenter: parent.verticalCenter
                spacing: 14
                DSText {
                    anchors.verticalCenter: parent.verticalCenter
                    text: root.sizeText
                    fontSize: 15
                    fontWeight: DSFontWeight.Medium
                    colorRole: DSColor.Text90
                }
                Image {
                    visible: !root.isExpanded
                    anchors.verticalCenter: parent.verticalCenter
                    width: 16
                    height: 16
                    source: "assets/row-arrow.svg"
                    sourceSize.width: 32
                    sourceSize.height: 32
                }
            }
        }

        Rectangle {
            visible: root.isExpanded
            width: parent.width
            height: 1
            color: Qt.rgba(1, 1, 1, 0.2)
        }
        Item {
            visible: root.isExpanded
            width: parent.width
            height: Math.max(48, descriptionText.implicitHeight)
            DSText {
                id: descriptionText
                anchors.left: parent.left
                anchors.right: parent.right
                anchors.leftMargin: 16
                anchors.rightMargin: 16
                anchors.verticalCenter: parent.verticalCenter
                text: root.groupDescription
                fontSize: 13
                fontWeight: DSFontWeight.Medium
                colorRole: DSColor.SubheaderDark
                targetLineHeight: 20
                wrapMode: Text.WordWrap
            }
        }
        Item {
            visible: root.isExpanded
            width: parent.width
            height: visible ? fileList.height + 36 : 0

            Rectangle {
                x: 14
                width: parent.width - 28
                height: fileList.height + 20
                radius: 10
                color: DSColor.shade40
            }
            ListView {
                id: fileList
                objectName: "largeOldFileList"
                x: 14
                y: 10
                width: parent.width - 34
                height: Math.min(contentHeight, root.maxListHeight)
                clip: true
                spacing: 10
                model: root.isExpanded ? root.files : []
                ScrollBar.vertical: DSScrollBar {}
                delegate: CleanupLargeOldDetailListRow {
                    required property var modelData
                    required property int index
                    width: fileList.width
                    path: modelData.path
                    badge: modelData.badge
                    formattedSize: modelData.formattedSize
                    isSelected: modelData.isSelected
                    showInFolderTitle: root.showInFolderTitle
                    onToggled: root.fileToggled(index)
                    onRevealRequested: root.revealRequested(modelData.path)
                }
            }
        }
    }
}
