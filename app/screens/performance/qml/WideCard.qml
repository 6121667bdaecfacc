import QtQuick
import Vuruvizid.Design

// A wide card of 600 by 130: the icon badge, the title, at least 70 points of
// space, and the card's figures or description. The card opens its page on
// Space or Return as on a click, and shows its hover face while it has the focus.
HoverCard {
    id: root

    property string iconName
    property string title
    property alias showsFigures: side.showsFigures
    property alias headline: side.headline
    property alias headlineColor: side.headlineColor
    property alias figure: side.figure
    property alias description: side.description

    width: 600
    height: 130

    KeyboardPress.onActivated: root.tapped()
    Accessible.role: Accessible.Button
    Accessible.name: root.title
    Accessible.focusable: true
    Accessible.onPressAction: root.tapped()

    Item {
        width: root.width
        height: root.height

        IconBadge {
            id: badge
            x: 22
            anchors.verticalCenter: parent.verticalCenter
            anchors.verticalCenterOffset: 9
            iconName: root.iconName
        }
        DSText {
            id: title
            x: badge.x + badge.width + 8
            width: 150
            anchors.verticalCenter: badge.verticalCenter
            text: root.title
            fontSize: 14
            fontWeight: DSFontWeight.Regular
            colorRole: DSColor.Text90
            bottomPadding: 6
        }
        WideCardText {
            id: side
            x: title.x + title.width + 70
            width: root.width - x - 22
            height: 70
            anchors.verticalCenter: badge.verticalCenter
        }
    }
}
