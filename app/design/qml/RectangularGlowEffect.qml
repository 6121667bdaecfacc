import QtQuick

// A soft glow (or, in a dark colour, a shadow) around the item's rounded
// rectangle, `glowRadius` wide past its edges, drawn as the compatibility
// module's RectangularGlow draws it, with a shader compiled with the
// application. `spread` (0...1) keeps more of the band at full strength.
Item {
    id: root

    property real glowRadius: 0
    property real spread: 0
    property color color: "white"
    property real cornerRadius: glowRadius
    // Drawn once and kept until a parameter changes.
    property bool cached: false

    ShaderEffect {
        id: glow

        // A corner can be no rounder than half the item's shorter side plus the glow.
        readonly property real clampedCornerRadius:
            Math.max(0, Math.min(root.cornerRadius, Math.min(root.width, root.height) / 2 + root.glowRadius))
        readonly property real inverseSpread: 1 - root.spread

        x: (root.width - width) / 2
        y: (root.height - height) / 2
        width: root.width + root.glowRadius * 2 + clampedCornerRadius * 2
        height: root.height + root.glowRadius * 2 + clampedCornerRadius * 2
        layer.enabled: root.cached
        layer.smooth: true

        property color color: root.color
        property real relativeSizeX: (inverseSpread * inverseSpread * root.glowRadius + clampedCornerRadius * 2) / width
        property real relativeSizeY: relativeSizeX * (width / height)
        property real spread: root.spread / 2
        fragmentShader: "qrc:/qt/qml/Vuruvizid/Design/shaders/rectangularglow.frag.qsb"
    }
}
