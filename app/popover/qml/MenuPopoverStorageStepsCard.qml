pragma ComponentBehavior: Bound

import QtQuick
import Vuruvizid.Design
import Vuruvizid.Popover

// The storage page's lower card: "Start Scan" or the total to reclaim, the
// junk, large and old, and duplicates steps side by side, the trash below.
MenuPopoverDetailsCardContainer {
    id: root

    required property MenuPopoverStorageViewModel viewModel

    cardHeight: 302

    Item {
        id: header
        x: 14
        width: parent.width - 28
        height: 64
        ActionButton {
            objectName: "startScan"
            anchors.centerIn: parent
            visible: root.viewModel.showsStartButton
            title: qsTr("Start Scan")
            buttonState: root.viewModel.startEnabled ? ActionButtonState.Normal : ActionButtonState.Disabled
            style: ActionButtonStyle.Normal
            customHeight: 36
            onClicked: root.viewModel.startScan()
        }
        DSText {
            objectName: "totalLabel"
            anchors.left: parent.left
            // The label gives way to the figure (tail truncation), never
            // running into it.
            anchors.right: totalFigure.left
            anchors.rightMargin: 12
            anchors.verticalCenter: parent.verticalCenter
            visible: !root.viewModel.showsStartButton
            lineLimit: 1
            text: qsTr("Total Space to be reclaim")
            fontSize: 14
            fontWeight: DSFontWeight.Medium
            colorRole: DSColor.Text90
        }
        ActionButton {
            id: rescan
            objectName: "scanAgain"
            anchors.right: parent.right
            anchors.verticalCenter: parent.verticalCenter
            visible: root.viewModel.offersRescan
            title: qsTr("Scan Again")
            buttonState: ActionButtonState.Normal
            style: ActionButtonStyle.Normal
            // As wide as its title: the style's minimum left the total's
            // label no room beside the figure.
            customMinWidth: 1
            customHeight: 36
            onClicked: root.viewModel.startScan()
        }
        Row {
            id: totalFigure
            objectName: "totalFigure"
            anchors.right: rescan.visible ? rescan.left : parent.right
            anchors.rightMargin: rescan.visible ? 12 : 0
            anchors.verticalCenter: parent.verticalCenter
            visible: !root.viewModel.showsStartButton
            spacing: 4
            DSText { id: total; text: root.viewModel.totalNumber; fontSize: 20; fontWeight: DSFontWeight.Bold; colorRole: DSColor.Text90 }
            DSText { anchors.baseline: total.baseline; text: root.viewModel.totalUnit; fontSize: 14; fontWeight: DSFontWeight.Medium; colorRole: DSColor.Text90 }
        }
    }
    Row {
        id: cards
        x: 14
        y: 64
        spacing: 8
        Repeater {
            model: root.viewModel.steps
            delegate: StepCard {
                viewModel: root.viewModel
                cardWidth: (root.width - 28 - 16) / 3
            }
        }
    }
    Repeater {
        model: root.viewModel.steps
        delegate: StepRow {
            viewModel: root.viewModel
            width: root.width - 28
        }
    }

    component StepIcon: Item {
        id: icon
        required property string name
        required property bool spinning
        width: 24
        height: 24
        Image {
            id: picture
            anchors.fill: parent
            source: PopoverAssets.image(icon.name)
        }
        // Turns while its step runs, and only while the popover shows it.
        SteppedSpin {
            target: picture
            spinning: icon.spinning
            period: 1.2
        }
    }

    component StepCard: Rectangle {
        id: card
        property MenuPopoverStorageViewModel viewModel
        property real cardWidth
        required property string step
        required property string title
        required property bool isTrash
        required property string iconName
        required property bool spinning
        required property bool done
        required property bool hasSize
        required property string sizeNumber
        required property string sizeUnit
        required property string statusText
        required property int statusColor
        required property string linkTitle
        required property bool locked
        readonly property bool highlighted: mouse.containsMouse && !locked && !done
        // Junk is cleaned where it is found; the other steps open their review.
        function act() {
            if (card.step === "junkFiles")
                card.viewModel.fix(card.step)
            else
                card.viewModel.review(card.step)
        }
        visible: !isTrash
        width: isTrash ? 0 : cardWidth
        height: 160
        radius: 10
        color: highlighted ? DSColor.currentThemeShade20() : DSColor.shade40
        border.width: highlighted ? 1 : 0
        border.color: DSColor.paintColor(DSColor.AccentStart)

        MouseArea {
            id: mouse
            anchors.fill: parent
            enabled: !card.locked
            hoverEnabled: true
            onClicked: card.viewModel.open(card.step)
        }
        Column {
            anchors.centerIn: parent
            width: parent.width - 20
            spacing: 10
            Rectangle {
                anchors.horizontalCenter: parent.horizontalCenter
                width: 42
                height: 42
                radius: 21
                color: DSColor.shade40
                StepIcon {
                    anchors.centerIn: parent
                    width: card.done ? 42 : 24
                    height: card.done ? 42 : 24
                    name: card.iconName
                    spinning: card.spinning
                }
            }
            Column {
                width: parent.width
                height: 44
                spacing: 4
                DSText { width: parent.width; height: 20; alignment: Text.AlignHCenter; text: card.title; fontSize: 13; fontWeight: DSFontWeight.Medium; colorRole: DSColor.Text90; lineLimit: 1 }
                Row {
                    anchors.horizontalCenter: parent.horizontalCenter
                    visible: card.hasSize
                    spacing: 2
                    DSText { id: number; text: card.sizeNumber; fontSize: 14; fontWeight: DSFontWeight.Heavy; colorRole: DSColor.Text90 }
                    DSText { anchors.baseline: number.baseline; text: card.sizeUnit; fontSize: 12; fontWeight: DSFontWeight.Semibold; colorRole: DSColor.Text90 }
                }
            }
            Item {
                width: parent.width
                height: 20
                DSText {
                    anchors.centerIn: parent
                    visible: card.linkTitle.length === 0
                    text: card.statusText
                    fontSize: 13
                    fontWeight: DSFontWeight.Medium
                    colorRole: card.statusColor
                    lineLimit: 1
                }
                DSLink {
                    objectName: "link-" + card.step
                    anchors.centerIn: parent
                    visible: card.linkTitle.length > 0
                    text: card.linkTitle
                    fontSize: 13
                    fontWeight: DSFontWeight.Medium
                    restRole: card.highlighted && card.step !== "junkFiles" ? DSColor.LinkHover : DSColor.Link
                    showUnderline: true
                    isAction: true
                    onActivated: card.act()
                    MouseArea {
                        anchors.fill: parent
                        cursorShape: Qt.PointingHandCursor
                        onClicked: card.act()
                    }
                }
            }
        }
    }

    component StepRow: Rectangle {
        id: row
        property MenuPopoverStorageViewModel viewModel
        required property string step
        required property string title
        required property bool isTrash
        required property string iconName
        required property bool spinning
        required property bool hasSize
        required property string sizeNumber
        required property string sizeUnit
        required property string statusText
        required property int statusColor
        required property bool statusTrailing
        required property string linkTitle
        required property bool locked
        readonly property bool highlighted: mouse.containsMouse && !locked
        visible: isTrash
        x: 14
        y: 64 + 160 + 20
        height: 44
        radius: 10
        color: highlighted ? DSColor.currentThemeShade20() : DSColor.shade40
        border.width: highlighted ? 1 : 0
        border.color: DSColor.paintColor(DSColor.AccentStart)

        MouseArea {
            id: mouse
            anchors.fill: parent
            enabled: !row.locked
            hoverEnabled: true
            onClicked: row.viewModel.open(row.step)
        }
        Row {
            x: 14
            anchors.verticalCenter: parent.verticalCenter
            spacing: 10
            StepIcon { anchors.verticalCenter: parent.verticalCenter; name: row.iconName; spinning: row.spinning }
            DSText { anchors.verticalCenter: parent.verticalCenter; text: row.title; fontSize: 13; fontWeight: DSFontWeight.Semibold; colorRole: DSColor.Text80; lineLimit: 1 }
        }
        Row {
            anchors.right: status.left
            anchors.rightMargin: 5
            anchors.verticalCenter: parent.verticalCenter
            visible: row.hasSize
            spacing: 4
            DSText { text: qsTr("Used:"); fontSize: 13; fontWeight: DSFontWeight.Medium; colorRole: DSColor.Text80 }
            DSText { text: row.sizeNumber; fontSize: 13; fontWeight: DSFontWeight.Heavy; colorRole: DSColor.Text80 }
            DSText { text: row.sizeUnit; fontSize: 13; fontWeight: DSFontWeight.Medium; colorRole: DSColor.Text80 }
        }
        Item {
            id: status
            anchors.right: parent.right
            anchors.rightMargin: 14
            anchors.verticalCenter: parent.verticalCenter
            width: 96
            height: 20
            DSText {
                anchors.verticalCenter: parent.verticalCenter
                anchors.right: row.statusTrailing ? parent.right : undefined
                anchors.left: row.statusTrailing ? undefined : parent.left
                visible: row.linkTitle.length === 0
                text: row.statusText
                fontSize: 13
                fontWeight: DSFontWeight.Medium
                colorRole: row.statusColor
                lineLimit: 1
            }
            DSLink {
                anchors.verticalCenter: parent.verticalCenter
                visible: row.linkTitle.length > 0
                text: row.linkTitle
                fontSize: 12
                fontWeight: DSFontWeight.Semibold
                showUnderline: true
                isAction: true
                onActivated: row.viewModel.fix(row.step)
                MouseArea {
                    anchors.fill: parent
                    cursorShape: Qt.PointingHandCursor
                    onClicked: row.viewModel.fix(row.step)
                }
            }
        }
    }
}
