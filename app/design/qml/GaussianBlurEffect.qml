import QtQuick

// `source` blurred with a Gaussian, as two passes (across, then down) of one
// shader compiled with the application. The parameters mean what they mean
// for the compatibility module's GaussianBlur, so a blur keeps its look:
// `samples` taps (odd) spread over `radius` pixels on each side, weighed by a
// Gaussian of `deviation`. With `transparentBorder` the blur reaches `radius`
// pixels past the source's edges and fades into them; without, it stays
// inside and the edge pixels repeat. `colorized` blurs only the coverage,
// painted in `color`: the shadow or the glow of a shape.
//
// Why not that module's effect: it writes a shader for each blur size at run
// time, which loads a shader compiler into the process and took more memory
// than the whole first page.
Item {
    id: root

    property Item source: null
    property real radius: Math.floor(samples / 2)
    property int samples: 9
    property real deviation: (radius + 1) / 3.3333
    property bool transparentBorder: false
    property bool colorized: false
    property color color: "black"
    // Blurred once and kept until the source or a parameter changes.
    property bool cached: false

    readonly property int kernelRadius: Math.max(0, Math.floor(samples / 2))
    readonly property real border: transparentBorder ? radius : 0
    readonly property real paddedWidth: width + 2 * border
    readonly property real paddedHeight: height + 2 * border
    readonly property real pixelRatio: Screen.devicePixelRatio
    // How far apart the taps lie, in pixels: `radius` over the kernel's taps.
    readonly property real spread: kernelRadius > 0 ? radius / kernelRadius : 0

    ShaderEffectSource {
        id: padded
        width: root.paddedWidth
        height: root.paddedHeight
        visible: false
        smooth: true
        sourceItem: root.source
        // Beyond the source's bounds the picture is transparent.
        sourceRect: root.transparentBorder
                    ? Qt.rect(-root.border, -root.border, root.paddedWidth, root.paddedHeight)
                    : Qt.rect(0, 0, 0, 0)
    }
    ShaderEffect {
        id: across
        width: root.paddedWidth
        height: root.paddedHeight
        visible: false
        layer.enabled: true
        layer.smooth: true

        property Item source: padded
        property vector2d pixelStep: Qt.vector2d(root.spread / (root.paddedWidth * root.pixelRatio), 0)
        property real kernelRadius: root.kernelRadius
        property real deviation: Math.max(0.00001, root.deviation)
        // The first pass keeps the coverage in white; the second paints it.
        property color color: "white"
        property real colorized: root.colorized ? 1 : 0
        fragmentShader: "qrc:/qt/qml/Vuruvizid/Design/shaders/gaussianblur.frag.qsb"
    }
    ShaderEffect {
        x: -root.border
        y: -root.border
        width: root.paddedWidth
        height: root.paddedHeight
        layer.enabled: root.cached
        layer.smooth: true

        property Item source: across
        property vector2d pixelStep: Qt.vector2d(0, root.spread / (root.paddedHeight * root.pixelRatio))
        property real kernelRadius: root.kernelRadius
        property real deviation: across.deviation
        property color color: root.color
        property real colorized: across.colorized
        fragmentShader: "qrc:/qt/qml/Vuruvizid/Design/shaders/gaussianblur.frag.qsb"
    }
}
