import QtQuick
import Vuruvizid.Design
import Vuruvizid.Performance

// The small battery card: icon, "Battery Health" and the status line; when
// all three readings are known a click shows the status word, the "Details"
// popover of the worst reading and the three readings in their colours.
FlipCard {
    id: root
    objectName: "batteryHealthCard"

    required property BatteryHealthCard card
    property bool showDetailsPopover: false

    hasBack: root.card.hasBack
    title: qsTr("Battery Health")
    statusText: root.card.batteryHealthStatusText
    onFlipped: toBack => { if (!toBack) root.showDetailsPopover = false }

    front: Row {
        x: 22
        y: 40
        spacing: 20
        IconBadge {
            iconName: root.card.batteryHealthIconName
        }
        Column {
            anchors.verticalCenter: parent.verticalCenter
            DSText {
                text: root.title
                fontSize: 14
                fontWeight: DSFontWeight.Regular
                colorRole: DSColor.Text90
                bottomPadding: 6
            }
            DSText {
                objectName: "batteryHealthStatus"
                text: root.card.batteryHealthStatusText
                fontSize: 13
                fontWeight: DSFontWeight.Regular
                colorRole: root.card.batteryHealthStatusTextColor
            }
        }
    }
    back: Column {
        x: 16
        y: 16
        width: root.width - 32
        height: root.height - 30
        spacing: 0

        Item {
            width: parent.width
            height: 24
            Row {
                spacing: 8
                anchors.verticalCenter: parent.verticalCenter
                Image {
                    width: 24
                    height: 24
                    source: "assets/" + root.card.headerIconName + ".svg"
                    sourceSize.width: 48
                    sourceSize.height: 48
                }
                DSText {
                    anchors.verticalCenter: parent.verticalCenter
                    text: root.card.statusWord
                    fontSize: 13
                    fontWeight: DSFontWeight.Semibold
                    colorRole: root.card.statusWordColor
                    targetLineHeight: 20
                    rightPadding: 5
                }
            }
            DSLink {
                id: details
                objectName: "batteryDetailsLink"
                visible: root.card.detailsVM !== null
                anchors.right: parent.right
                anchors.verticalCenter: parent.verticalCenter
                text: qsTr("Details")
                fontSize: 13
                fontWeight: DSFontWeight.Medium
                showUnderline: true

                TapHandler {
                    onTapped: root.showDetailsPopover = !root.showDetailsPopover
                }

                DetailsPopoverView {
                    anchorItem: details
                    isPresented: root.showDetailsPopover
                    viewModel: root.card.detailsVM
                    popoverWidth: 290
                    popoverPadding: 20
                    showCloseButton: true
                    onDismissed: root.showDetailsPopover = false
                }
            }
        }
        Item {
            width: 1
            height: parent.height - 24 - 54
        }
        Row {
            width: parent.width
            height: 54
            BatteryReadingColumn {
                width: parent.width / 3
                label: qsTr("Capacity")
                value: root.card.maxCapacityText
                valueColor: root.card.maxCapacityTextColor
                alignment: Text.AlignLeft
            }
            BatteryReadingColumn {
                width: parent.width / 3
                label: qsTr("Temperature")
                value: root.card.temperatureText
                valueColor: root.card.temperatureTextColor
                alignment: Text.AlignHCenter
            }
            BatteryReadingColumn {
                width: parent.width / 3
                label: qsTr("Cycle")
                value: root.card.cycleCountText
                valueColor: root.card.cycleCountTextColor
                alignment: Text.AlignRight
            }
        }
    }
}
