pragma ComponentBehavior: Bound

import QtQuick
import QtQuick.Shapes
import Vuruvizid.Design
import Vuruvizid.Popover

// The CPU page's card: load, temperature grade, the last 40 seconds of
// system and user time, and their current values.
MenuPopoverDetailsCardContainer {
    id: root

    required property MenuPopoverDashboardViewModel viewModel
    required property CPUHistoryStore history

    cardHeight: 155

    Item {
        id: header
        x: 14
        y: 10
        width: parent.width - 28
        height: 30
        DSText {
            anchors.left: parent.left
            anchors.verticalCenter: parent.verticalCenter
            text: root.viewModel.cpuLoadText
            fontSize: 13
            fontWeight: DSFontWeight.Semibold
            colorRole: DSColor.Text80
            lineLimit: 1
        }
        Row {
            anchors.right: parent.right
            anchors.verticalCenter: parent.verticalCenter
            spacing: 8
            DSText { text: qsTr("Temp:"); fontSize: 13; fontWeight: DSFontWeight.Semibold; colorRole: DSColor.Text80; lineLimit: 1 }
            DSText { text: root.viewModel.thermalWord; fontSize: 13; fontWeight: DSFontWeight.Semibold; colorRole: root.viewModel.thermalColorRole; lineLimit: 1 }
        }
    }
    Item {
        id: chart
        objectName: "cpuChart"
        x: 14
        y: header.y + header.height + 20
        width: 190
        height: 84
        // The grid: automatic marks at every quarter of 0…100.
        Repeater {
            model: 5
            delegate: Rectangle {
                required property int index
                y: Math.round(index * (chart.height - 1) / 4)
                width: chart.width
                height: 1
                color: Qt.rgba(1, 1, 1, 0.12)
            }
        }
        Shape {
            anchors.fill: parent
            // Redrawn with every new point, so the lines slide left as time passes.
            ShapePath {
                strokeColor: DSColor.paintColor(DSColor.CpuSystemUsage)
                strokeWidth: 1
                fillColor: "transparent"
                capStyle: ShapePath.FlatCap
                PathSvg { path: root.history.pointCount >= 0 ? root.history.chartPath(CPUHistoryStore.SystemSeries, chart.width, chart.height) : "" }
            }
            ShapePath {
                strokeColor: DSColor.textColor(DSColor.Positive)
                strokeWidth: 1
                fillColor: "transparent"
                capStyle: ShapePath.FlatCap
                PathSvg { path: root.history.pointCount >= 0 ? root.history.chartPath(CPUHistoryStore.UserSeries, chart.width, chart.height) : "" }
            }
        }
        Connections {
            target: root.history
            function onPointsChanged() { chart.update() }
        }
    }
    Column {
        anchors.left: chart.right
        anchors.leftMargin: 30
        anchors.verticalCenter: chart.verticalCenter
        spacing: 15
        MenuPopoverDetailsUsageRow { dotColor: DSColor.paintColor(DSColor.CpuSystemUsage); text: root.viewModel.cpuSystemUsageText }
        MenuPopoverDetailsUsageRow { dotColor: DSColor.textColor(DSColor.Positive); text: root.viewModel.cpuUserUsageText }
    }
}
