pragma ComponentBehavior: Bound

import QtQuick
import QtQuick.Controls.Basic
import Vuruvizid.Design
import Vuruvizid.Performance

// The CPU optimizer page: the back button, the title, the CPU usage level and
// percentage, and the CPU-heavy processes of the last scan with their "Quit"
// buttons. A quit process's row leaves when the view model drops it.
Item {
    id: root
    objectName: "cpuOptimizerPage"

    required property PerformanceSection section
    required property PerformanceViewModel viewModel

    DetailPageHeader {
        id: header
        x: 60
        width: root.width - 120
        title: qsTr("CPU Optimizer")
        leadingText: root.viewModel.cpuUsageLine
        trailingText: root.viewModel.cpuUsagePercentText
        trailingColor: root.viewModel.cpuUsageLevelColor
        onBackClicked: root.section.goBack()
    }

    ListView {
        objectName: "heavyProcessList"
        x: 60
        y: header.height
        width: root.width - 120
        height: root.height - header.height - 20
        clip: true
        spacing: 8
        model: root.viewModel.heavyProcesses
        ScrollBar.vertical: ScrollBar {}

        delegate: DetailRow {
            id: row
            required property int index
            required property string title
            required property string usage
            required property string iconName

            width: ListView.view.width

            Row {
                anchors.verticalCenter: parent.verticalCenter
                spacing: 20
                Image {
                    anchors.verticalCenter: parent.verticalCenter
                    width: 32
                    height: 32
                    source: "assets/" + row.iconName + ".svg"
                    sourceSize.width: 64
                    sourceSize.height: 64
                }
                DSText {
                    objectName: "processTitle"
                    anchors.verticalCenter: parent.verticalCenter
                    width: 360
                    text: row.title
                    textFormat: Text.PlainText
                    fontSize: 15
                    fontWeight: DSFontWeight.Regular
                    lineLimit: 1
                }
            }
            Row {
                anchors.right: parent.right
                anchors.verticalCenter: parent.verticalCenter
                spacing: 100
                Rectangle {
                    anchors.verticalCenter: parent.verticalCenter
                    width: 96
                    height: 24
                    radius: 6
                    color: Assets.color("performance_button_dark_40")
                    DSText {
                        anchors.centerIn: parent
                        text: row.usage
                        fontSize: 12
                        fontWeight: DSFontWeight.Regular
                        colorRole: DSColor.Warning
                    }
                }
                ActionButton {
                    objectName: "quitButton"
                    anchors.verticalCenter: parent.verticalCenter
                    title: qsTr("Quit")
                    buttonState: ActionButtonState.Normal
                    style: ActionButtonStyle.Compact
                    onClicked: root.viewModel.quitProcessAt(row.index)
                }
            }
        }
    }
}
