import QtQuick
import Vuruvizid.Design

// A continuous-cornered filled shape to hand to an effect (blur source, mask).
// The painted rectangle sits inside a plain item, so the effect draws it into
// a texture of its own instead of asking the painted item for one too early.
Item {
    property alias color: shape.color
    property alias radius: shape.radius

    ContinuousRectangle {
        id: shape
        anchors.fill: parent
    }
}
