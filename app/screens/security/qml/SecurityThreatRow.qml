pragma ComponentBehavior: Bound

import QtQuick
import Vuruvizid.Design

// One item of a Security list: its check box, thumbnail, name, path and date,
// and at its right end the outcome that closes it, or its remaining actions
// after the note of a failed one. Names and paths are shown as plain text.
Item {
    id: root

    required property string threatId
    required property string name
    required property string path
    required property string dateText
    required property string statusText
    required property bool checkboxEnabled
    required property string failureNote
    required property bool isSelected
    required property var buttons
    // The threat and its file: two threats can share a name.
    required property string accessibleName
    property bool showPathTooltip: false

    signal toggled(string threatId)
    signal actionRequested(string actionId, string threatId)

    height: 70

    Accessible.role: Accessible.ListItem
    Accessible.name: qsTr("%1, %2, %3").arg(root.name).arg(root.path).arg(root.dateText)
    Accessible.description: root.statusText !== "" ? root.statusText : root.failureNote
    Accessible.checkable: root.checkboxEnabled
    Accessible.checked: root.isSelected

    Rectangle {
        anchors.fill: parent
        radius: 10
        gradient: Gradient {
            orientation: Gradient.Horizontal
            GradientStop { position: 0; color: Qt.rgba(0x3A / 255, 1, 0x51 / 255, 0.05) }
            GradientStop { position: 1; color: Qt.rgba(0, 0xEE / 255, 1, 0.05) }
        }
        border.color: Qt.rgba(1, 1, 1, 0.06)
        Rectangle { anchors.fill: parent; radius: 10; color: Qt.rgba(0.1, 0.16, 0.16, 0.45) }
    }

    Row {
        anchors.left: parent.left
        anchors.leftMargin: 20
        anchors.verticalCenter: parent.verticalCenter
        spacing: 14

        DSCheckbox {
            objectName: "rowCheckbox"
            anchors.verticalCenter: parent.verticalCenter
            size: 14
            isOn: root.isSelected
            isEnabled: root.checkboxEnabled
            accessibleName: root.accessibleName
            onToggled: root.toggled(root.threatId)
        }
        Row {
            spacing: 20
            anchors.verticalCenter: parent.verticalCenter
            SecurityThreatThumbnail {
                anchors.verticalCenter: parent.verticalCenter
                width: 32
                height: 32
                cornerRadius: 3
                filePath: root.path
            }
            Row {
                spacing: 50
                anchors.verticalCenter: parent.verticalCenter
                DSText {
                    objectName: "rowName"
                    width: 164
                    text: root.name
                    textFormat: Text.PlainText
                    fontSize: 13
                    fontWeight: DSFontWeight.Medium
                    colorRole: DSColor.Text80
                    lineLimit: 1
                    targetLineHeight: 20
                }
                DSText {
                    objectName: "rowPath"
                    width: 230
                    text: root.path
                    textFormat: Text.PlainText
                    fontSize: 13
                    fontWeight: DSFontWeight.Medium
                    colorRole: DSColor.Text80
                    lineLimit: 1
                    targetLineHeight: 20
                    HoverHandler {
                        id: pathHover
                        onHoveredChanged: hovered ? pathCheck.start() : (root.showPathTooltip = false)
                    }
                    Timer {
                        id: pathCheck
                        interval: 500
                        onTriggered: root.showPathTooltip = pathHover.hovered
                    }
                    DSToolTip {
                        visible: root.showPathTooltip
                        y: parent.height + 6
                        text: root.path
                    }
                }
                DSText {
                    width: 90
                    text: root.dateText
                    textFormat: Text.PlainText
                    fontSize: 13
                    fontWeight: DSFontWeight.Medium
                    colorRole: DSColor.Text80
                    targetLineHeight: 24
                }
            }
        }
    }

    Row {
        anchors.right: parent.right
        anchors.rightMargin: 20
        anchors.verticalCenter: parent.verticalCenter
        spacing: 12

        DSText {
            objectName: "rowStatus"
            visible: root.statusText !== ""
            width: 152
            anchors.verticalCenter: parent.verticalCenter
            text: root.statusText
            textFormat: Text.PlainText
            fontSize: 13
            fontWeight: DSFontWeight.Medium
            colorRole: DSColor.Positive
            alignment: Text.AlignRight
            targetLineHeight: 24
        }
        DSText {
            objectName: "rowFailure"
            visible: root.statusText === "" && root.failureNote !== ""
            anchors.verticalCenter: parent.verticalCenter
            text: root.failureNote
            textFormat: Text.PlainText
            fontSize: 13
            fontWeight: DSFontWeight.Medium
            colorRole: DSColor.Critical
            targetLineHeight: 24
        }
        Rectangle {
            objectName: "rowActions"
            visible: root.statusText === ""
            width: panel.implicitWidth + 12
            height: 44
            radius: 22
            color: DSColor.currentThemeShade20()
            Row {
                id: panel
                anchors.centerIn: parent
                spacing: 8
                Repeater {
                    model: root.buttons
                    delegate: SecurityRowActionButton {
                        id: actionButton
                        required property var modelData
                        normalIcon: modelData.normalIcon
                        hoverIcon: modelData.hoverIcon
                        tooltipTitle: modelData.tooltipTitle
                        isProcessing: modelData.isProcessing
                        isOtherProcessing: modelData.isOtherProcessing
                        onClicked: root.actionRequested(actionButton.modelData.action, root.threatId)
                    }
                }
            }
        }
    }
}
