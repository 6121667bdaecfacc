import QtQuick
import QtQuick.Controls.Basic
import Vuruvizid.Design

// A review card of the Security home page: its picture, its icon, title,
// information button, count and subtitle (the review link, the last-scan
// line, or "New threats found..." while scanning).
Item {
    id: root

    property bool isScanning: false
    property string iconName
    property string title
    property string tooltipText
    property int count: 0
    // 0 the review link, 1 the last-scan line, 2 "New threats found...".
    property int subtitleKind: 0
    property string lastScanText
    property string linkText
    property bool linkActive: false
    property bool opensOnClick: false
    property bool isCardHovered: false
    property bool isTooltipVisible: false

    signal reviewTapped()

    width: 330
    height: 130

    Image {
        anchors.fill: parent
        source: "assets/security_home_card_small_bg.svg"
        sourceSize.width: 330
        sourceSize.height: 130
    }
    Image {
        objectName: "cardHoverBackground"
        anchors.fill: parent
        source: "assets/security_home_card_small_hover_bg.svg"
        sourceSize.width: 330
        sourceSize.height: 130
        opacity: root.isCardHovered && root.count >= 1 && !root.isScanning ? 1 : 0
        Behavior on opacity { NumberAnimation { duration: 200; easing.type: Easing.InOutQuad } }
    }
    HoverHandler {
        onHoveredChanged: root.isCardHovered = hovered
    }
    // One handler takes a click: the card's when the whole card opens (on
    // its link too), else the link's. Both watching the same click, the one
    // left over finished it on a page already gone from the window.
    TapHandler {
        enabled: root.opensOnClick
        onTapped: root.reviewTapped()
    }

    Row {
        x: 32
        y: 37
        width: parent.width - 32 - 14
        spacing: 20

        Image {
            width: 56
            height: 56
            sourceSize.width: 56
            sourceSize.height: 56
            fillMode: Image.PreserveAspectFit
            source: "assets/" + root.iconName + ".svg"
        }
        Column {
            width: parent.width - 56 - 56 - 40
            topPadding: 2
            spacing: 8

            Row {
                spacing: 4
                DSText {
                    text: root.title
                    textFormat: Text.PlainText
                    fontSize: 14
                    fontWeight: DSFontWeight.Medium
                    colorRole: DSColor.Text90
                    targetLineHeight: 20
                }
                Item {
                    objectName: "infoButton"
                    width: 22
                    height: 22
                    anchors.verticalCenter: parent.verticalCenter
                    Image {
                        anchors.centerIn: parent
                        width: 10
                        height: 10
                        sourceSize.width: 20
                        sourceSize.height: 20
                        source: "assets/security_threats_info.svg"
                    }
                    TapHandler { onTapped: root.isTooltipVisible = !root.isTooltipVisible }
                    Popup {
                        y: parent.height + 4
                        visible: root.isTooltipVisible
                        onClosed: root.isTooltipVisible = false
                        padding: 10
                        background: Rectangle { color: DSColor.paintColor(DSColor.BubbleBackground); radius: 10; border.color: DSColor.white10 }
                        contentItem: DSText {
                            width: 160
                            text: root.tooltipText
                            textFormat: Text.PlainText
                            wrapMode: Text.Wrap
                            fontSize: 12
                            fontWeight: DSFontWeight.Regular
                            colorRole: DSColor.Text80
                            targetLineHeight: 18
                        }
                    }
                }
            }
            DSLink {
                objectName: "reviewLink"
                visible: root.subtitleKind === 0
                width: parent.width
                text: root.linkText
                textFormat: Text.PlainText
                fontSize: 13
                fontWeight: DSFontWeight.Medium
                showUnderline: true
                truncationMode: DSFont.Middle
                opacity: root.linkActive ? 1 : 0.5
                isAction: root.linkActive
                onActivated: root.reviewTapped()
                TapHandler {
                    enabled: root.linkActive && !root.opensOnClick
                    onTapped: root.reviewTapped()
                }
            }
            DSText {
                objectName: "cardLine"
                visible: root.subtitleKind !== 0
                width: parent.width
                text: root.subtitleKind === 2 ? qsTr("New threats found...") : root.lastScanText
                textFormat: Text.PlainText
                fontSize: 13
                fontWeight: DSFontWeight.Medium
                colorRole: DSColor.SubheaderDark
                lineLimit: 1
                targetLineHeight: 20
                // The column is 132 points wide; a date such as 12/14/2026
                // after "Last Scan" needs a little more in this typeface, so
                // the line narrows its letters rather than cut the date.
                minimumScaleFactor: 0.8
            }
        }
        DSText {
            objectName: "cardCount"
            width: 56
            height: 56
            text: String(root.count)
            textFormat: Text.PlainText
            fontSize: 30
            fontWeight: DSFontWeight.Semibold
            colorRole: DSColor.Text90
            alignment: Text.AlignHCenter
            verticalAlignment: Text.AlignVCenter
            targetLineHeight: 30
        }
    }
}
