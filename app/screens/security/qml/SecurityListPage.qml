pragma ComponentBehavior: Bound

import QtQuick
import QtQuick.Controls.Basic
import Vuruvizid.Design
import Vuruvizid.Security

// A Security list page (the threats or the quarantine): the header with its
// back button, counts and bulk-action menu, the select-all row, the list, and
// the confirmation of each action. The Security section shows it, and the
// dashboard hosts it over its own view models.
Item {
    id: root

    required property SecurityListPageViewModel model
    // The threats page (else the quarantine).
    required property bool isThreats

    // The back button: to the Security home page, or one step back. The page
    // that places the list (the section's, or the dashboard's) moves.
    signal backTapped(bool toHome)

    Column {
        anchors.fill: parent
        // Below the window's account header, which the list header's menu
        // button would otherwise run into.
        anchors.topMargin: 84
        anchors.leftMargin: 52
        anchors.rightMargin: 52
        spacing: 12

        Item { width: 1; height: 0 }

        // The header draws above the rest, so the open menu covers the list.
        Item {
            z: 2
            width: parent.width
            height: 60

            Column {
                spacing: 0
                Row {
                    spacing: 10
                    RootBackMiniButton {
                        objectName: "backButton"
                        anchors.verticalCenter: parent.verticalCenter
                        toolTip: root.model.shouldNavigateToHome ? qsTr("Back to Security Home") : qsTr("Back to Home")
                        onClicked: root.backTapped(root.model.shouldNavigateToHome)
                    }
                    DSText {
                        objectName: "pageTitle"
                        anchors.verticalCenter: parent.verticalCenter
                        text: root.model.title
                        textFormat: Text.PlainText
                        fontSize: 20
                        fontWeight: DSFontWeight.Medium
                        colorRole: DSColor.Text90
                        targetLineHeight: 40
                    }
                }
                Row {
                    leftPadding: 42
                    topPadding: 4
                    spacing: 10
                    DSText {
                        text: root.model.subtitle
                        textFormat: Text.PlainText
                        fontSize: 15
                        fontWeight: DSFontWeight.Regular
                        colorRole: DSColor.Text80
                        targetLineHeight: 20
                    }
                    DSText {
                        objectName: "threatsCount"
                        text: root.model.threatsCountText
                        textFormat: Text.PlainText
                        fontSize: 15
                        fontWeight: DSFontWeight.Bold
                        colorRole: DSColor.Warning
                        targetLineHeight: 20
                    }
                }
            }
            SecurityActionDropdownButton {
                objectName: "bulkActions"
                anchors.right: parent.right
                actions: root.model.actions
                selectedCount: root.model.selectedCount
                isProcessing: root.model.isProcessing
                isEnabled: root.model.isActionEnabled
                onActionChosen: actionId => root.model.handleBulkAction(actionId)
            }
        }

        Item { width: 1; height: 6 }

        Item {
            z: 1
            width: parent.width
            height: 28

            DSCheckbox {
                objectName: "selectAll"
                anchors.verticalCenter: parent.verticalCenter
                size: 14
                isOn: root.model.isAllSelected
                isEnabled: true
                accessibleName: "Select All"
                label: Component {
                    DSText {
                        leftPadding: 6
                        text: "Select All"
                        textFormat: Text.PlainText
                        fontSize: 14
                        fontWeight: DSFontWeight.Regular
                        colorRole: DSColor.Text90
                        lineLimit: 1
                    }
                }
                onToggled: value => root.model.setAllSelected(value)
            }
            DSLink {
                objectName: "viewQuarantineLink"
                visible: root.isThreats && root.model.quarantinedCount >= 1
                anchors.right: parent.right
                anchors.verticalCenter: parent.verticalCenter
                text: qsTr("View Quarantined Files")
                textFormat: Text.PlainText
                fontSize: 13
                fontWeight: DSFontWeight.Medium
                showUnderline: true
                isAction: true
                onActivated: root.model.viewQuarantine()
                TapHandler { onTapped: root.model.viewQuarantine() }
            }
        }

        Item {
            z: 1
            width: parent.width
            height: Math.min(460, Math.max(list.contentHeight, 300))

            Column {
                objectName: "emptyList"
                visible: root.model.listedCount === 0
                anchors.horizontalCenter: parent.horizontalCenter
                y: 80
                spacing: 16
                Image {
                    anchors.horizontalCenter: parent.horizontalCenter
                    width: 64
                    height: 64
                    sourceSize.width: 64
                    sourceSize.height: 64
                    source: "assets/shield_checkmark.svg"
                }
                DSText {
                    anchors.horizontalCenter: parent.horizontalCenter
                    text: root.isThreats ? qsTr("No Threats Found") : qsTr("Quarantine is Empty")
                    textFormat: Text.PlainText
                    fontSize: 20
                    fontWeight: DSFontWeight.Medium
                    colorRole: DSColor.Text90
                }
                DSText {
                    anchors.horizontalCenter: parent.horizontalCenter
                    text: root.isThreats ? qsTr("Your system is clean") : qsTr("No threats are currently in quarantine")
                    textFormat: Text.PlainText
                    fontSize: 15
                    colorRole: DSColor.Text80
                }
            }
            ListView {
                id: list
                objectName: "threatList"
                visible: root.model.listedCount > 0
                anchors.fill: parent
                anchors.rightMargin: 8
                clip: true
                spacing: 8
                model: root.model.rows
                ScrollBar.vertical: DSScrollBar {}
                delegate: SecurityThreatRow {
                    width: list.width - 8
                    onToggled: threatId => root.model.toggleSelection(threatId)
                    onActionRequested: (actionId, threatId) => root.model.requestRowAction(actionId, threatId)
                }
            }
        }
    }

    SecurityConfirmationDialog {
        objectName: "confirmationDialog"
        kind: root.model.confirmingAction
        onConfirmed: root.model.confirm()
        onCancelled: root.model.cancelConfirmation()
    }
}
