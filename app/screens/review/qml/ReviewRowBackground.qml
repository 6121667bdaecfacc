import QtQuick
import Vuruvizid.Design

// The background of a review row or block: a green-to-cyan wash, stronger
// under the pointer, over the frosted HUD material, in a rounded rectangle
// of radius 10.
Item {
    id: root

    property bool isHovered: false

    VisualEffectView {
        anchors.fill: parent
        radius: 10
        material: VisualEffectMaterial.HudWindow
        blendingMode: VisualEffectMaterial.WithinWindow
    }
    Rectangle {
        anchors.fill: parent
        radius: 10
        opacity: root.isHovered ? 0.2 : 0.05
        gradient: Gradient {
            orientation: Gradient.Horizontal
            GradientStop { position: 0; color: DSColor.paintColor(DSColor.RowHighlightStart) }
            GradientStop { position: 1; color: DSColor.paintColor(DSColor.RowHighlightEnd) }
        }
        Behavior on opacity { NumberAnimation { duration: 200; easing.type: Easing.InOutQuad } }
    }
}
