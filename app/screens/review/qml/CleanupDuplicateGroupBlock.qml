import QtQuick
import Vuruvizid.Design
import Vuruvizid.Review

// One set of identical files: a header with its check box, thumbnail, title,
// number of copies, size and arrow; opened, the kind's sentence and the files.
// Clicks go out through signals; the review's view model decides.
Item {
    id: root

    required property int index
    required property string title
    required property string countText
    required property string sizeText
    required property bool isSelected
    required property bool isExpanded
    required property string groupDescription
    required property string previewImageName
    required property string previewImagePath
    required property bool isImageSet
    required property var files
    property real rowHeaderHeight: 70
    property size thumbSizeHeader: Qt.size(32, 32)
    property string showInFolderTitle: qsTr("Show in Folder")

    signal groupCheckChanged()
    signal toggleExpand()
    signal fileToggled(int fileIndex)
    signal revealRequested(string path)

    implicitHeight: column.implicitHeight

    ReviewRowBackground {
        anchors.fill: parent
        // Only a closed block brightens under the pointer.
        isHovered: blockHover.hovered && !root.isExpanded
    }
    HoverHandler { id: blockHover }

    Column {
        id: column
        width: parent.width

        // Space or Return on the header opens or closes the set, as a click does.
        Pressable {
            objectName: "duplicateGroupHeader"
            width: parent.width
            height: root.rowHeaderHeight
            focusRingRadius: 10
            onKeyboardPressed: root.toggleExpand()

            Accessible.role: Accessible.ListItem
            Accessible.name: qsTr("%1, %2, %3").arg(root.title).arg(root.countText).arg(root.sizeText)
            Accessible.checkable: true
            Accessible.checked: root.isSelected
            Accessible.focusable: true
            Accessible.onPressAction: root.toggleExpand()

            DSCheckbox {
                objectName: "duplicateGroupCheckbox"
                anchors.left: parent.left
                anchors.leftMargin: 24
                anchors.verticalCenter: parent.verticalCenter
                size: 14
                isOn: root.isSelected
                accessibleName: root.title
                onToggled: root.groupCheckChanged()
            }
            MouseArea {
                objectName: "duplicateGroupExpand"
                anchors.fill: parent
                anchors.leftMargin: 50
                onClicked: root.toggleExpand()
            }
            Row {
                anchors.left: parent.left
                anchors.leftMargin: 50
                anchors.verticalCenter: parent.verticalCenter
                spacing: 12

                Item {
                    width: root.thumbSizeHeader.width
                    height: root.thumbSizeHeader.height
                    anchors.verticalCenter: parent.verticalCenter
                    clip: true
                    Image {
                        anchors.fill: parent
                        visible: !thumbnail.hasImage
                        source: "assets/" + root.previewImageName + ".svg"
                        sourceSize.width: 64
                        sourceSize.height: 64
                        fillMode: Image.PreserveAspectFit
                    }
                    FileThumbnail {
                        id: thumbnail
                        anchors.fill: parent
                        path: root.previewImagePath
                    }
                }
                DSText {
                    objectName: "duplicateGroupTitle"
                    anchors.verticalCenter: parent.verticalCenter
                    width: Math.min(implicitWidth, 250)
                    text: root.title
                    textFormat: Text.PlainText
                    fontSize: 14
                    fontWeight: DSFontWeight.Medium
                    colorRole: DSColor.Text90
                    lineLimit: 1
                    truncationMode: DSFont.Middle
                }
                DSText {
                    objectName: "duplicateGroupCount"
                    anchors.verticalCenter: parent.verticalCenter
                    text: root.countText
                    fontSize: 14
                    fontWeight: DSFontWeight.Semibold
                    colorRole: DSColor.Text90
                    lineLimit: 1
                }
            }
            Row {
                anchors.right: parent.right
                anchors.rightMargin: 20
                anchors.verticalCenter: parent.verticalCenter
                spacing: 24
                DSText {
                    anchors.verticalCenter: parent.verticalCenter
                    text: root.sizeText
                    fontSize: 15
                    fontWeight: DSFontWeight.Medium
                    colorRole: DSColor.Text90
                    lineLimit: 1
                }
                Image {
                    objectName: "duplicateGroupArrow"
                    anchors.verticalCenter: parent.verticalCenter
                    width: 16
                    height: 16
                    source: root.isExpanded ? "assets/row-arrow-active.svg" : "assets/row-arrow.svg"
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
            height: visible ? expanded.implicitHeight + 14 : 0
            DuplicateGroupExpandedContent {
                id: expanded
                x: 14
                width: parent.width - 28
                files: root.isExpanded ? root.files : []
                isImageSet: root.isImageSet
                firstFilePath: root.files.length > 0 ? root.files[0].path : ""
                showInFolderTitle: root.showInFolderTitle
                onFileToggled: fileIndex => root.fileToggled(fileIndex)
                onRevealRequested: path => root.revealRequested(path)
            }
        }
    }
}
