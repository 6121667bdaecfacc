pragma ComponentBehavior: Bound

import QtQuick
import QtQuick.Controls.Basic
import Vuruvizid.Design
import Vuruvizid.Performance

// The startup manager page: the back button, the title with the count of
// items that start, the category button, and the login items with their
// "Remove" buttons (or the launch agents with their switches). A removed
// item's row leaves when the view model drops it.
Item {
    id: root
    objectName: "startupManagerPage"

    required property PerformanceSection section
    required property PerformanceViewModel viewModel
    // Which list shows; only the login items have a button.
    property bool showsLoginItems: true

    DetailPageHeader {
        id: header
        x: 60
        width: root.width - 120
        title: qsTr("Startup Manager")
        leadingText: root.viewModel.startupManagerSubtitle
        trailingText: root.viewModel.startupCountText
        trailingColor: DSColor.Warning
        onBackClicked: root.section.goBack()
    }

    Item {
        id: categories
        x: 60
        y: header.height
        width: root.width - 120
        height: button.height + 38

        Rectangle {
            id: button
            objectName: "loginItemsCategory"
            width: label.implicitWidth + 24
            height: label.implicitHeight + 16
            radius: height / 2
            color: DSColor.white10
            border.width: root.showsLoginItems ? 1 : 0
            border.color: Assets.color("performance_selector_border")

            Row {
                id: label
                anchors.centerIn: parent
                spacing: 8
                Image {
                    anchors.verticalCenter: parent.verticalCenter
                    width: 18
                    height: 18
                    source: "assets/performance_login_items.svg"
                    sourceSize.width: 36
                    sourceSize.height: 36
                }
                DSText {
                    anchors.verticalCenter: parent.verticalCenter
                    text: root.viewModel.loginItemsButtonTitle
                    fontSize: 14
                    fontWeight: DSFontWeight.Regular
                    colorRole: DSColor.Text80
                }
            }
            Rectangle {
                anchors.fill: parent
                radius: parent.radius
                color: "black"
                opacity: root.showsLoginItems ? 0 : 0.3
            }
            TapHandler {
                onTapped: root.showsLoginItems = true
            }
        }
    }

    ListView {
        objectName: "loginItemList"
        visible: root.showsLoginItems
        x: 60
        y: categories.y + categories.height
        width: root.width - 120
        height: root.height - y - 20
        clip: true
        spacing: 8
        model: root.viewModel.loginItemRows
        ScrollBar.vertical: ScrollBar {}

        delegate: DetailRow {
            id: loginRow
            required property int index
            required property string title
            required property string iconName

            width: ListView.view.width

            Row {
                anchors.verticalCenter: parent.verticalCenter
                spacing: 20
                Image {
                    anchors.verticalCenter: parent.verticalCenter
                    width: 32
                    height: 32
                    source: "assets/" + loginRow.iconName + ".svg"
                    sourceSize.width: 64
                    sourceSize.height: 64
                }
                DSText {
                    objectName: "loginItemTitle"
                    anchors.verticalCenter: parent.verticalCenter
                    width: 480
                    text: loginRow.title
                    textFormat: Text.PlainText
                    fontSize: 15
                    fontWeight: DSFontWeight.Regular
                    lineLimit: 1
                }
            }
            ActionButton {
                objectName: "removeButton"
                anchors.right: parent.right
                anchors.verticalCenter: parent.verticalCenter
                title: qsTr("Remove")
                buttonState: ActionButtonState.Normal
                style: ActionButtonStyle.Compact
                onClicked: root.viewModel.removeLoginItemAt(loginRow.index)
            }
        }
    }

    ListView {
        objectName: "launchAgentList"
        visible: !root.showsLoginItems
        x: 60
        y: categories.y + categories.height
        width: root.width - 120
        height: root.height - y - 20
        clip: true
        spacing: 8
        model: root.viewModel.launchAgentRows
        ScrollBar.vertical: ScrollBar {}

        delegate: DetailRow {
            id: agentRow
            required property int index
            required property string title
            required property bool isOn
            required property string iconName

            width: ListView.view.width

            Row {
                anchors.verticalCenter: parent.verticalCenter
                spacing: 20
                Image {
                    anchors.verticalCenter: parent.verticalCenter
                    width: 32
                    height: 32
                    source: "assets/" + agentRow.iconName + ".svg"
                    sourceSize.width: 64
                    sourceSize.height: 64
                }
                DSText {
                    anchors.verticalCenter: parent.verticalCenter
                    width: 420
                    text: agentRow.title
                    textFormat: Text.PlainText
                    fontSize: 15
                    fontWeight: DSFontWeight.Regular
                    lineLimit: 1
                }
            }
            Row {
                anchors.right: parent.right
                anchors.verticalCenter: parent.verticalCenter
                spacing: 20
                DSText {
                    anchors.verticalCenter: parent.verticalCenter
                    text: agentRow.isOn ? qsTr("Enabled") : qsTr("Disabled")
                    fontSize: 14
                    fontWeight: DSFontWeight.Regular
                    colorRole: agentRow.isOn ? DSColor.Positive : DSColor.Text80
                }
                SwitchToggle {
                    anchors.verticalCenter: parent.verticalCenter
                    isOn: agentRow.isOn
                    accessibleName: agentRow.title
                    onToggled: value => root.viewModel.setLaunchAtLoadAt(agentRow.index, value)
                }
            }
        }
    }
}
