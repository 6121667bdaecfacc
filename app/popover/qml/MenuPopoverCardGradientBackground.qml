import QtQuick
import Vuruvizid.Design

// Behind every popover card: a teal gradient, brighter while highlighted,
// under the frosted material.
Item {
    id: root

    property bool isHovering: false

    Rectangle {
        anchors.fill: parent
        radius: 10
        opacity: root.isHovering ? 0.5 : 0.2
        Behavior on opacity { NumberAnimation { duration: 150; easing.type: Easing.InOutQuad } }
        gradient: Gradient {
            GradientStop { position: 0; color: DSColor.paintColor(DSColor.CardGlowStart) }
            GradientStop { position: 1; color: DSColor.paintColor(DSColor.CardGlowEnd) }
        }
    }
    // The frosted material's tint; the popover's backdrop is its own dark
    // picture, so the tint alone gives the look without a blur each frame.
    Rectangle {
        anchors.fill: parent
        radius: 10
        color: DSColor.paintColor(DSColor.CardTint)
    }
}
