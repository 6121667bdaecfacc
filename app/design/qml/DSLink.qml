import QtQuick
import Vuruvizid.Design

// One line of text that underlines and brightens under the pointer. The screen
// attaches the pointer's action (a tap handler around it); a link that acts
// (`isAction`) is also a link for screen readers and the keyboard: it takes
// its turn in the Tab chain and Space or Return emit `activated` (KeyboardPress).
DSText {
    id: root

    property bool isAction: false

    signal activated()

    property int restRole: DSColor.Link
    property int hoverRole: DSColor.LinkHover
    property bool showUnderline: false
    // Pointer over the link; kept by the link, settable for previews.
    property bool hovering: false

    colorRole: hovering || activeFocus ? hoverRole : restRole
    lineLimit: 1

    Accessible.role: isAction ? Accessible.Link : Accessible.StaticText
    Accessible.focusable: isAction
    Accessible.onPressAction: if (root.isAction) root.activated()
    KeyboardPress.enabled: root.isAction
    KeyboardPress.onActivated: root.activated()

    FocusRing {
        control: root
        cornerRadius: 3
    }

    HoverHandler {
        onHoveredChanged: root.hovering = hovered
    }

    // The underline keeps the rest colour even while the text takes the hover colour.
    Rectangle {
        visible: root.showUnderline || root.hovering || root.activeFocus
        x: root.horizontalAlignment === Text.AlignRight ? root.width - width
         : root.horizontalAlignment === Text.AlignHCenter ? (root.width - width) / 2 : 0
        y: root.baselineOffset + Math.max(1, root.font.pixelSize * 0.12)
        width: Math.min(root.contentWidth, root.width)
        height: 1
        color: DSColor.textColor(root.restRole, root.colorScheme)
    }
}
