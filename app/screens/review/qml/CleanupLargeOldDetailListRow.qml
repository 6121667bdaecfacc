import QtQuick
import QtQuick.Controls.Basic
import Vuruvizid.Design

// One large or old file: check box, "Large" or "Old" badge, its path as a
// link and its size. A click on the check box toggles the file; a click on
// the path shows it in the file manager and toggles nothing. Paths are shown
// as plain text.
Item {
    id: root

    required property string path
    required property string badge
    required property string formattedSize
    required property bool isSelected
    property string showInFolderTitle: qsTr("Show in Folder")

    signal toggled()
    signal revealRequested()

    implicitHeight: Math.max(24, content.implicitHeight)

    Accessible.role: Accessible.ListItem
    Accessible.name: qsTr("%1, %2").arg(root.path).arg(root.formattedSize)
    Accessible.checkable: true
    Accessible.checked: root.isSelected

    Row {
        id: content
        anchors.left: parent.left
        anchors.leftMargin: 16
        anchors.verticalCenter: parent.verticalCenter
        spacing: 10

        DSCheckbox {
            objectName: "largeOldRowCheckbox"
            anchors.verticalCenter: parent.verticalCenter
            size: 14
            isOn: root.isSelected
            accessibleName: root.path
            onToggled: root.toggled()
        }
        Item { width: 6; height: 1 }
        Rectangle {
            visible: root.badge.length > 0
            anchors.verticalCenter: parent.verticalCenter
            width: badgeText.implicitWidth + 12
            height: badgeText.implicitHeight + 4
            radius: 4
            color: Qt.rgba(0.5, 0.5, 0.5, 0.2)
            DSText {
                id: badgeText
                anchors.centerIn: parent
                text: root.badge
                fontSize: 10
                fontWeight: DSFontWeight.Semibold
            }
        }
        DSLink {
            objectName: "largeOldRowPath"
            anchors.verticalCenter: parent.verticalCenter
            width: Math.min(implicitWidth, 600)
            text: root.path
            textFormat: Text.PlainText
            fontSize: 13
            fontWeight: DSFontWeight.Medium
            restRole: DSColor.Text80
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
    DSText {
        anchors.right: parent.right
        anchors.rightMargin: 16
        anchors.verticalCenter: parent.verticalCenter
        text: root.formattedSize
        fontSize: 13
        fontWeight: DSFontWeight.Regular
        colorRole: DSColor.Text80
    }
}
