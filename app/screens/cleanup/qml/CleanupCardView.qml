import QtQuick
import Qt5Compat.GraphicalEffects
import Vuruvizid.Design
import Vuruvizid.Cleanup

// One category card: a badge with the category's icon and its title, and by
// the card's layout the subtitle beside the title or the subtitle over the
// amount found. A card that needs review after a scan or a clean is a button:
// hovering swaps its background and a click, Space or Return report `tapped`.
Pressable {
    id: card

    required property int cardType
    required property string title
    required property string subtitle
    required property int subtitleColor
    required property string iconName
    required property string valueText
    required property string backgroundImage
    required property string hoverImage
    required property bool tappable
    required property int cardLayout

    signal tapped()

    readonly property bool showsHover: card.tappable && (hoverArea.containsMouse || card.activeFocus)

    height: 130
    pressable: card.tappable
    focusRingRadius: 16
    onKeyboardPressed: card.tapped()

    Accessible.role: card.tappable ? Accessible.Button : Accessible.StaticText
    Accessible.name: qsTr("%1, %2").arg(card.title).arg(card.valueText.length > 0 ? card.valueText : card.subtitle)
    Accessible.focusable: card.tappable
    Accessible.onPressAction: if (card.tappable) card.tapped()

    Item {
        id: background
        anchors.fill: parent
        visible: false

        Image {
            anchors.fill: parent
            source: "assets/" + card.backgroundImage + ".svg"
            fillMode: Image.Stretch
            opacity: card.showsHover ? 0 : 1
            Behavior on opacity { NumberAnimation { duration: 300; easing.type: Easing.InOutQuad } }
        }
        Image {
            anchors.fill: parent
            source: "assets/" + card.hoverImage + ".svg"
            fillMode: Image.Stretch
            opacity: card.showsHover ? 1 : 0
            Behavior on opacity { NumberAnimation { duration: 300; easing.type: Easing.InOutQuad } }
        }
    }
    ContinuousShape {
        id: backgroundShape
        anchors.fill: parent
        radius: 16
        color: "white"
        visible: false
    }
    // The background, clipped to the card's rounded shape.
    OpacityMask {
        anchors.fill: parent
        source: background
        maskSource: backgroundShape
    }
    VisualEffectView {
        anchors.fill: parent
        material: VisualEffectMaterial.HudWindow
        blendingMode: VisualEffectMaterial.WithinWindow
        radius: 16
    }

    Row {
        id: leftGroup
        anchors.left: parent.left
        anchors.leftMargin: 32
        anchors.verticalCenter: parent.verticalCenter
        spacing: 16

        Rectangle {
            width: 56
            height: 56
            radius: 28
            color: Qt.rgba(0, 0.07, 0.09, 0.5)

            Image {
                anchors.centerIn: parent
                width: 38
                height: 38
                sourceSize.width: 76
                sourceSize.height: 76
                source: "assets/" + card.iconName + ".svg"
                fillMode: Image.PreserveAspectFit
            }
        }
        DSText {
            objectName: "cardTitle"
            anchors.verticalCenter: parent.verticalCenter
            text: card.title
            fontWeight: DSFontWeight.Medium
            fontSize: 14
            targetLineHeight: 20
            colorRole: DSColor.Text90
        }
    }

    DSText {
        id: besideSubtitle
        objectName: "cardSubtitleBeside"
        visible: card.cardLayout === CleanupCardListModel.SubtitleBeside
        anchors.left: parent.left
        anchors.leftMargin: Math.max(284, leftGroup.x + leftGroup.width)
        anchors.verticalCenter: parent.verticalCenter
        width: Math.min(298, card.width - besideSubtitle.anchors.leftMargin - 24)
        text: card.subtitle
        fontWeight: DSFontWeight.Regular
        fontSize: 13
        targetLineHeight: 20
        colorRole: card.subtitleColor
        alignment: Text.AlignLeft
        wrapMode: Text.WordWrap
    }

    Column {
        visible: card.cardLayout === CleanupCardListModel.SubtitleAndValue
        anchors.right: parent.right
        anchors.rightMargin: 36
        anchors.top: parent.top
        anchors.topMargin: 26
        anchors.bottom: parent.bottom
        anchors.bottomMargin: 26

        DSText {
            objectName: "cardSubtitle"
            anchors.right: parent.right
            text: card.subtitle
            fontWeight: DSFontWeight.Regular
            fontSize: 13
            targetLineHeight: 20
            colorRole: card.subtitleColor
            alignment: Text.AlignRight
        }
        Item { width: 1; height: Math.max(0, parent.height - 20 - 36) }
        CleanupCardValue {
            objectName: "cardValue"
            anchors.right: parent.right
            value: card.valueText
        }
    }

    MouseArea {
        id: hoverArea
        anchors.fill: parent
        hoverEnabled: true
        enabled: card.tappable
        cursorShape: card.tappable ? Qt.PointingHandCursor : Qt.ArrowCursor
        onClicked: card.tapped()
    }
}
