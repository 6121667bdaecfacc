import QtQuick

// The item's rounded rectangle (a circle when `cornerRadius` is half its
// side) in `color`, blurred as GaussianBlurEffect blurs such a shape with the
// same `radius`, `samples` and `deviation`: the shadow or the glow of a panel.
// It is worked out in one shader pass, with no picture of the shape and no
// blur passes, so it needs no render target of its own: a window that shows
// one starts without creating and compiling the pipelines of three.
Item {
    id: root

    property real cornerRadius: 0
    property color color: "black"
    property real radius: Math.floor(samples / 2)
    property int samples: 9
    property real deviation: (radius + 1) / 3.3333

    // GaussianBlurEffect weighs `samples` taps `radius / (samples / 2)` points
    // apart by a Gaussian of `deviation` taps, cut off at `radius`: the
    // Gaussian of the same variance, in points, blurs alike.
    readonly property real pointDeviation: {
        const reach = Math.max(0, Math.floor(samples / 2));
        const spread = reach > 0 ? radius / reach : 0;
        const tapDeviation = Math.max(0.00001, deviation);
        let weights = 0;
        let moment = 0;
        for (let tap = -reach; tap <= reach; ++tap) {
            const weight = Math.exp(-(tap * tap) / (2 * tapDeviation * tapDeviation));
            weights += weight;
            moment += weight * (tap * spread) * (tap * spread);
        }
        return Math.max(0.01, Math.sqrt(moment / weights));
    }
    readonly property real margin: Math.ceil(3 * pointDeviation) + 1

    ShaderEffect {
        x: -root.margin
        y: -root.margin
        width: root.width + 2 * root.margin
        height: root.height + 2 * root.margin

        property color color: root.color
        property size itemSize: Qt.size(width, height)
        property size shapeSize: Qt.size(root.width, root.height)
        property real cornerRadius: Math.max(0, Math.min(root.cornerRadius, root.width / 2, root.height / 2))
        property real deviation: root.pointDeviation
        fragmentShader: "qrc:/qt/qml/Vuruvizid/Design/shaders/blurredshape.frag.qsb"
    }
}
