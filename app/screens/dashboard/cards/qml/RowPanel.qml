import QtQuick
import Vuruvizid.Design

// The panel under every sub-step row: frosted glass under the shade-40 fill,
// in a rounded rectangle of radius 8.
Item {
    VisualEffectView {
        anchors.fill: parent
        material: VisualEffectMaterial.HudWindow
        blendingMode: VisualEffectMaterial.WithinWindow
        radius: 8
    }
    ContinuousRectangle {
        anchors.fill: parent
        radius: 8
        color: DSColor.shade40
    }
}
