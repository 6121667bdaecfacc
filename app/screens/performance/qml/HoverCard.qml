import QtQuick
import Vuruvizid.Design

// A card face of the section's own pictures, hovered while the pointer is
// over it (ease-in-out, 0.2 s through CardSide's cross-fade).
CardSide {
    id: root

    property string backgroundName
    property string hoverName

    signal tapped()

    backgroundSource: root.backgroundName.length > 0 ? Qt.resolvedUrl("assets/" + root.backgroundName + ".svg") : ""
    hoverSource: root.hoverName.length > 0 ? Qt.resolvedUrl("assets/" + root.hoverName + ".svg") : ""
    isHovered: hover.hovered || root.activeFocus

    HoverHandler {
        id: hover
    }
    TapHandler {
        onTapped: root.tapped()
    }
    // On the card itself, not in its content slot, so it can outline the card.
    FocusRing {
        parent: root
        control: root
        cornerRadius: 16
    }
}
