import QtQuick
import QtQuick.Controls.Basic
import Vuruvizid.Design

// One file of an open duplicate set: check box, name, location, the keep
// badge and the size. A click on the row toggles the file; a click on the
// location shows the file in the file manager and toggles nothing. Names and
// paths are shown as plain text.
Item {
    id: root

    required property string fileName
    required property string location
    // The file and its folder: every copy of a set has the same file name.
    required property string accessibleName
    required property string formattedSize
    required property bool isRecommendedToKeep
    required property bool isSelected
    // 600 points for the name and location; 440 beside an image preview.
    property bool fullWidth: true
    property string showInFolderTitle: qsTr("Show in Folder")

    signal toggled()
    signal revealRequested()

    readonly property real textWidth: fullWidth ? 600 : 440

    implicitHeight: 42
    height: 42

    Accessible.role: Accessible.ListItem
    Accessible.name: qsTr("%1, %2, %3").arg(root.fileName).arg(root.location).arg(root.formattedSize)
    Accessible.checkable: true
    Accessible.checked: root.isSelected

    // Under everything: a click anywhere no inner control takes toggles the file.
    MouseArea {
        objectName: "duplicateRowArea"
        anchors.fill: parent
        acceptedButtons: Qt.LeftButton
        onClicked: root.toggled()
    }

    Row {
        anchors.left: parent.left
        anchors.verticalCenter: parent.verticalCenter
        spacing: 8

        DSCheckbox {
            objectName: "duplicateRowCheckbox"
            anchors.verticalCenter: parent.verticalCenter
            size: 14
            isOn: root.isSelected
            accessibleName: root.accessibleName
            // The row's own click area takes the pointer's click, so it counts
            // once; the keyboard and a screen reader press the box itself.
            takesPointer: false
            onToggled: root.toggled()
        }
        Item { width: 2; height: 1 }
        Column {
            anchors.verticalCenter: parent.verticalCenter
            spacing: 6

            DSText {
                objectName: "duplicateRowName"
                width: Math.min(implicitWidth, root.textWidth)
                text: root.fileName
                textFormat: Text.PlainText
                fontSize: 13
                fontWeight: DSFontWeight.Semibold
                colorRole: DSColor.Text80
                lineLimit: 1
                truncationMode: DSFont.Middle
            }
            DSLink {
                id: locationLink
                objectName: "duplicateRowLocation"
                width: Math.min(implicitWidth, root.textWidth)
                text: root.location
                textFormat: Text.PlainText
                fontSize: 11
                fontWeight: DSFontWeight.Semibold
                restRole: DSColor.Link
                hoverRole: DSColor.LinkHover
                truncationMode: DSFont.Middle
                isAction: true
                onActivated: root.revealRequested()

                MouseArea {
                    anchors.fill: parent
                    acceptedButtons: Qt.LeftButton | Qt.RightButton
                    cursorShape: Qt.PointingHandCursor
                    onClicked: mouse => {
                        if (mouse.button === Qt.RightButton)
                            contextMenu.popup()
                        else
                            root.revealRequested()
                    }
                }
                Menu {
                    id: contextMenu
                    MenuItem {
                        text: root.showInFolderTitle
                        onTriggered: root.revealRequested()
                    }
                }
            }
        }
    }

    Row {
        anchors.right: parent.right
        anchors.verticalCenter: parent.verticalCenter
        spacing: 8

        RecommendedToKeepBadge {
            objectName: "duplicateRowBadge"
            anchors.verticalCenter: parent.verticalCenter
            visible: root.isRecommendedToKeep
        }
        DSText {
            anchors.verticalCenter: parent.verticalCenter
            text: root.formattedSize
            textFormat: Text.PlainText
            fontSize: 13
            fontWeight: DSFontWeight.Regular
            colorRole: DSColor.Text90
            lineLimit: 1
        }
    }
}
