pragma ComponentBehavior: Bound

import QtQuick
import Vuruvizid.Design
import Vuruvizid.Popover

// The storage page's upper card: used of total, the last scan's date, a bar
// (split into categories after a scan) and the six categories. No drive
// temperature: nothing here measures it, and a fixed one would read as a
// measurement.
MenuPopoverDetailsCardContainer {
    id: root

    required property MenuPopoverStorageOverviewCardViewModel viewModel

    cardHeight: 182

    Item {
        id: usage
        x: 14
        y: 15
        width: parent.width - 28
        height: 30
        DSText {
            anchors.left: parent.left
            anchors.verticalCenter: parent.verticalCenter
            text: root.viewModel.usageText
            fontSize: 13
            fontWeight: DSFontWeight.Semibold
            colorRole: DSColor.Text90
            lineLimit: 1
        }
    }
    Row {
        x: 14
        y: usage.y + usage.height
        height: 20
        spacing: 4
        // Hidden, not transparent, before a scan: a screen reader reads
        // what is merely transparent.
        visible: root.viewModel.lastScanDate.length > 0
        DSText { text: qsTr("Last scan:"); fontSize: 12; fontWeight: DSFontWeight.Medium; colorRole: DSColor.Text70 }
        DSText { text: root.viewModel.lastScanDate; fontSize: 12; fontWeight: DSFontWeight.Medium; colorRole: DSColor.Text70 }
    }
    Item {
        id: bar
        objectName: "storageBar"
        x: 14
        y: usage.y + usage.height + 24 + 5
        width: parent.width - 28
        height: 20
        Rectangle {
            anchors.verticalCenter: parent.verticalCenter
            width: parent.width
            height: 6
            radius: 3
            color: DSColor.shade40
            visible: !root.viewModel.hasResults
            Rectangle {
                height: 6
                radius: 3
                width: parent.width * root.viewModel.progress
                gradient: Gradient {
                    orientation: Gradient.Horizontal
                    GradientStop { position: 0; color: DSColor.paintColor(DSColor.AccentStart) }
                    GradientStop { position: 1; color: DSColor.paintColor(DSColor.AccentEnd) }
                }
            }
        }
        Row {
            anchors.verticalCenter: parent.verticalCenter
            visible: root.viewModel.hasResults
            Repeater {
                model: root.viewModel.segments
                delegate: Rectangle {
                    required property var modelData
                    width: bar.width * modelData.fraction
                    height: 6
                    color: modelData.color
                }
            }
        }
    }
    Row {
        x: 64
        y: bar.y + bar.height + 10
        Column {
            width: 193
            spacing: 8
            Repeater {
                model: root.viewModel.leftCategories
                delegate: StorageCategoryRow {}
            }
        }
        Column {
            spacing: 8
            Repeater {
                model: root.viewModel.rightCategories
                delegate: StorageCategoryRow {}
            }
        }
    }

    component StorageCategoryRow: Row {
        required property var modelData
        spacing: 6
        Rectangle { anchors.verticalCenter: parent.verticalCenter; width: 6; height: 6; radius: 3; color: parent.modelData.color }
        DSText { text: parent.modelData.name; fontSize: 13; fontWeight: DSFontWeight.Medium; colorRole: DSColor.Text80; lineLimit: 1 }
        DSText { text: parent.modelData.size; fontSize: 13; fontWeight: DSFontWeight.Medium; colorRole: DSColor.Text80; lineLimit: 1 }
    }
}
