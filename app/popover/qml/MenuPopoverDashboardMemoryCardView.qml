import QtQuick
import Vuruvizid.Design
import Vuruvizid.Popover

// "Memory": the fill bar, the pressure figure and the free-up button.
MenuPopoverDashboardCardContainer {
    id: root

    property int percentage: 0
    property bool canOptimizeRAM: false
    property bool isOptimizing: false
    signal freeUp()

    cardHeight: 116
    fakeHover: look.fakeHover

    MenuPopoverFreeUpLook {
        id: look
        percentage: root.percentage
        canOptimizeRAM: root.canOptimizeRAM
        isOptimizing: root.isOptimizing
    }

    MenuPopoverDashboardCardHeaderView {
        id: title
        anchors.left: parent.left
        anchors.right: parent.right
        text: qsTr("Memory")
        description: look.statusTitle
    }
    MenuPopoverMemoryProgressBarView {
        anchors.left: parent.left
        anchors.leftMargin: 13
        anchors.bottom: parent.bottom
        width: 34
        height: 54
        fill: look.fill
    }
    Column {
        anchors.right: parent.right
        anchors.bottom: parent.bottom
        spacing: 14
        // The pressure changes with the memory figures.
        RedrawBoundary {
            anchors.right: parent.right
            Row {
                width: 100
                DSText { text: qsTr("Pressure"); fontSize: 13; fontWeight: DSFontWeight.Medium; colorRole: DSColor.Text80; lineLimit: 1 }
                Item { width: 100 - pressureText.width - pressureLabel.width - percentSign.width - 2; height: 1 }
                DSText { id: pressureText; text: String(root.percentage); fontSize: 13; fontWeight: DSFontWeight.Bold; colorRole: DSColor.Text80; lineLimit: 1 }
                Item { width: 2; height: 1 }
                DSText { id: percentSign; text: "%"; fontSize: 13; fontWeight: DSFontWeight.Light; colorRole: DSColor.Text80; lineLimit: 1 }
                DSText { id: pressureLabel; visible: false; text: qsTr("Pressure"); fontSize: 13; fontWeight: DSFontWeight.Medium }
            }
        }
        MenuPopoverFreeUpButton {
            anchors.right: parent.right
            text: look.title
            underline: look.underlined
            enabled: look.enabled
            onClicked: root.freeUp()
        }
    }
}
