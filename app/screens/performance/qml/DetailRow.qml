import QtQuick
import Vuruvizid.Design

// The background of a list row: the green-to-cyan gradient at 0.05 over a
// frosted panel, in a rounded rectangle of radius 10; 70 points high.
Item {
    id: root

    default property alias content: slot.data

    height: 70

    VisualEffectView {
        anchors.fill: parent
        material: VisualEffectMaterial.HudWindow
        blendingMode: VisualEffectMaterial.WithinWindow
        radius: 10
    }
    Rectangle {
        anchors.fill: parent
        radius: 10
        opacity: 0.05
        gradient: Gradient {
            orientation: Gradient.Horizontal
            GradientStop { position: 0; color: DSColor.paintColor(DSColor.RowHighlightStart) }
            GradientStop { position: 1; color: DSColor.paintColor(DSColor.RowHighlightEnd) }
        }
    }
    Item {
        id: slot
        anchors.fill: parent
        anchors.leftMargin: 24
        anchors.rightMargin: 24
    }
}
