import QtQuick
import Vuruvizid.Design

// The frosted, lightly tinted face of a review card: the green-to-cyan wash
// brightens while the pointer is over a closed card.
Item {
    id: root

    property bool hovered: false
    property bool expanded: false

    VisualEffectView {
        anchors.fill: parent
        radius: 10
        material: VisualEffectMaterial.HudWindow
        blendingMode: VisualEffectMaterial.WithinWindow
    }
    Rectangle {
        anchors.fill: parent
        radius: 10
        opacity: root.hovered && !root.expanded ? 0.2 : 0.05
        gradient: Gradient {
            orientation: Gradient.Horizontal
            GradientStop { position: 0; color: "#3AFF51" }
            GradientStop { position: 1; color: "#00EEFF" }
        }
        Behavior on opacity { NumberAnimation { duration: 200; easing.type: Easing.InOutQuad } }
    }
}
