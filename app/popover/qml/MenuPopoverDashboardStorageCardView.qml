import QtQuick
import Vuruvizid.Design
import Vuruvizid.Popover

// The start-up disk: its free space, a used-space bar and "Start Scan".
MenuPopoverDashboardCardContainer {
    id: root

    property string availableText: "…"
    property real usedFraction: 0
    // The disk's SMART verdict; empty when none was read.
    property string healthText
    property int healthColorRole: DSColor.Positive
    signal startScan()

    cardHeight: 116

    MenuPopoverDashboardCardHeaderView {
        anchors.left: parent.left
        anchors.right: parent.right
        text: PopoverTextTable.startupDiskTitle
        description: root.healthText
        descriptionColor: root.healthColorRole
    }
    Item {
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.bottom: parent.bottom
        height: 54
        Rectangle {
            id: iconCircle
            width: 42
            height: 42
            radius: 21
            anchors.verticalCenter: parent.verticalCenter
            color: DSColor.shade40
            Image {
                anchors.centerIn: parent
                width: 24
                height: 24
                source: PopoverAssets.image("menu_popover_dashboard_card_storage")
            }
        }
        Item {
            anchors.left: iconCircle.right
            anchors.leftMargin: 14
            anchors.verticalCenter: parent.verticalCenter
            width: 200
            height: 42
            DSText { anchors.left: parent.left; text: qsTr("Available disk space"); fontSize: 13; fontWeight: DSFontWeight.Medium; colorRole: DSColor.Text80; lineLimit: 1 }
            Row {
                anchors.right: parent.right
                spacing: 4
                DSText { text: root.availableText; fontSize: 13; fontWeight: DSFontWeight.Heavy; colorRole: DSColor.Text80; lineLimit: 1 }
                DSText { text: qsTr("GB"); fontSize: 13; fontWeight: DSFontWeight.Medium; colorRole: DSColor.Text80; lineLimit: 1 }
            }
            Rectangle {
                anchors.bottom: parent.bottom
                width: 200
                height: 6
                radius: 3
                color: DSColor.shade40
                Rectangle {
                    width: Math.max(0, Math.min(1, root.usedFraction)) * 200
                    height: 6
                    radius: 3
                    gradient: Gradient {
                        orientation: Gradient.Horizontal
                        GradientStop { position: 0; color: DSColor.paintColor(DSColor.AccentStart) }
                        GradientStop { position: 1; color: DSColor.paintColor(DSColor.AccentEnd) }
                    }
                }
            }
        }
        Rectangle {
            id: startScan
            objectName: "storageStartScan"
            anchors.right: parent.right
            anchors.verticalCenter: parent.verticalCenter
            width: 120
            height: 36
            radius: 10
            color: DSColor.currentThemeShade20()
            KeyboardPress.onActivated: root.startScan()
            Accessible.role: Accessible.Button
            Accessible.name: startScanTitle.text
            Accessible.focusable: true
            Accessible.onPressAction: root.startScan()
            DSText { id: startScanTitle; anchors.centerIn: parent; Accessible.ignored: true; text: qsTr("Start Scan"); fontSize: 13; fontWeight: DSFontWeight.Regular; colorRole: DSColor.Button; lineLimit: 1 }
            MouseArea { anchors.fill: parent; cursorShape: Qt.PointingHandCursor; onClicked: root.startScan() }
            FocusRing { control: startScan; cornerRadius: 10 }
        }
    }
}
