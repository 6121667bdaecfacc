import QtQuick
import Vuruvizid.Design

// One line of text that underlines and brightens under the pointer. The screen
// attaches the action (a tap handler around it); the link only draws.
DSText {
    id: root

    property int restRole: DSColor.Link
    property int hoverRole: DSColor.LinkHover
    property bool showUnderline: false
    // Pointer over the link; kept by the link, settable for previews.
    property bool hovering: false

    colorRole: hovering ? hoverRole : restRole
    lineLimit: 1

    HoverHandler {
        onHoveredChanged: root.hovering = hovered
    }

    // The underline keeps the rest colour even while the text takes the hover colour.
    Rectangle {
        visible: root.showUnderline || root.hovering
        x: root.horizontalAlignment === Text.AlignRight ? root.width - width
         : root.horizontalAlignment === Text.AlignHCenter ? (root.width - width) / 2 : 0
        y: root.baselineOffset + Math.max(1, root.font.pixelSize * 0.12)
        width: Math.min(root.contentWidth, root.width)
        height: 1
        color: DSColor.textColor(root.restRole, root.colorScheme)
    }
}
