import QtQuick

// `source` shown only where `maskSource` covers it (by the mask's alpha), the
// way the compatibility module's OpacityMask draws it, with a shader compiled
// with the application. Made for `layer.effect`, whose layer comes in as
// `source`. The mask item is drawn into a texture of its own and not on screen.
ShaderEffect {
    id: root

    property var source
    property Item maskSource: null

    // What the shader reads: the mask drawn into a texture.
    readonly property var maskTexture: maskCopy
    fragmentShader: "qrc:/qt/qml/Vuruvizid/Design/shaders/alphamask.frag.qsb"

    ShaderEffectSource {
        id: maskCopy
        visible: false
        smooth: true
        hideSource: true
        sourceItem: root.maskSource
    }
}
