import QtQuick
import Vuruvizid.Design
import Vuruvizid.Popover

// "Battery": a battery-shaped fill bar and the charge. Until a battery is
// read the card draws its frame only: no figure stands in for a reading.
MenuPopoverDashboardCardContainer {
    id: root

    // The charge in percent; -1 while none was read.
    property int percentage: -1
    property string timeRemain
    property real animatedFill: 0

    cardHeight: 116
    Component.onCompleted: animatedFill = Math.max(0, Math.min(100, percentage)) / 100
    Behavior on animatedFill { NumberAnimation { duration: 450; easing.type: Easing.OutQuad } }

    MenuPopoverDashboardCardHeaderView {
        anchors.left: parent.left
        anchors.right: parent.right
        text: qsTr("Battery")
        description: root.timeRemain
    }
    Item {
        anchors.left: parent.left
        anchors.leftMargin: 13
        anchors.bottom: parent.bottom
        width: 34
        height: 54
        Image { anchors.fill: parent; source: PopoverAssets.image("menu_popover_battery_bg") }
        Rectangle {
            x: 3; y: 7; width: 28; height: 44; radius: 4
            color: DSColor.shade40
        }
        Rectangle {
            x: 3; width: 28; radius: 2
            height: root.animatedFill * 44
            y: 51 - height
            gradient: Gradient {
                GradientStop { position: 0; color: DSColor.paintColor(DSColor.MeterStart) }
                GradientStop { position: 1; color: DSColor.paintColor(DSColor.MeterEnd) }
            }
        }
        Image { anchors.centerIn: parent; width: 16; height: 16; source: PopoverAssets.image("menu_popover_battery_lightning") }
    }
    Row {
        anchors.right: parent.right
        anchors.bottom: parent.bottom
        anchors.bottomMargin: 18
        spacing: 30
        visible: root.percentage >= 0
        DSText { text: qsTr("Remain"); fontSize: 13; fontWeight: DSFontWeight.Medium; colorRole: DSColor.Text80; lineLimit: 1 }
        Row {
            spacing: 2
            DSText { text: root.percentage >= 0 ? String(root.percentage) : ""; fontSize: 13; fontWeight: DSFontWeight.Bold; colorRole: DSColor.Text80; lineLimit: 1 }
            DSText { text: qsTr("%"); fontSize: 13; fontWeight: DSFontWeight.Light; colorRole: DSColor.Text80; lineLimit: 1 }
        }
    }
}
