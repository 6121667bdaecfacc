import QtQuick

// `source` (a texture provider: a ShaderEffectSource or a layered item)
// blurred the way the compatibility module's FastBlur blurs it, with shaders
// compiled with the application: the picture is halved five times, each
// halving averaging four samples around each pixel, and the halvings whose
// size is nearest the blur's `radius` (0...64 pixels) are blended. Cheap for
// large radii, which frosted panels need. The blur stays inside the item.
Item {
    id: root

    property var source
    property real radius: 0
    // Drawn once and kept until the source or the radius changes.
    property bool cached: false

    // How deep into the halvings the blur reaches; each level's weight falls
    // off linearly within half a step of its own depth.
    readonly property real depth: Math.sqrt(radius / 64) * 1.2 - 0.2
    function levelWeight(levelDepth: real): real {
        const distance = Math.abs(depth - levelDepth)
        return distance >= 0.5 ? 0 : 1 - distance * 2
    }
    readonly property var weights: {
        const raw = [0.1, 0.3, 0.5, 0.7, 0.9, 1.1].map(levelDepth => levelWeight(levelDepth))
        const sum = raw.reduce((total, weight) => total + weight, 0)
        return raw.map(weight => weight / sum)
    }

    component Halving: ShaderEffect {
        property var source
        property real xStep: 1 / width
        property real yStep: 1 / height
        visible: false
        smooth: true
        vertexShader: "qrc:/qt/qml/Vuruvizid/Design/shaders/fastblurhalving.vert.qsb"
        fragmentShader: "qrc:/qt/qml/Vuruvizid/Design/shaders/fastblurhalving.frag.qsb"
    }
    component Level: ShaderEffectSource {
        visible: false
        smooth: true
    }

    ShaderEffect {
        id: original
        property var source: root.source
        anchors.fill: parent
        visible: false
        smooth: true
    }
    // The first level is a multiple of 32 pixels wide and high, so each of the
    // five halvings below lands on whole pixels.
    Level {
        id: texture1
        width: Math.ceil(root.width / 32) * 32
        height: Math.ceil(root.height / 32) * 32
        sourceItem: original
        smooth: root.radius > 0
    }
    Halving { id: halving2; source: texture1; anchors.fill: texture2 }
    Level { id: texture2; width: texture1.width / 2; height: texture1.height / 2; sourceItem: halving2 }
    Halving { id: halving3; source: texture2; anchors.fill: texture3 }
    Level { id: texture3; width: texture2.width / 2; height: texture2.height / 2; sourceItem: halving3 }
    Halving { id: halving4; source: texture3; anchors.fill: texture4 }
    Level { id: texture4; width: texture3.width / 2; height: texture3.height / 2; sourceItem: halving4 }
    Halving { id: halving5; source: texture4; anchors.fill: texture5 }
    Level { id: texture5; width: texture4.width / 2; height: texture4.height / 2; sourceItem: halving5 }
    Halving { id: halving6; source: texture5; anchors.fill: texture6 }
    Level { id: texture6; width: texture5.width / 2; height: texture5.height / 2; sourceItem: halving6 }

    ShaderEffect {
        anchors.fill: parent
        layer.enabled: root.cached
        layer.smooth: root.radius > 0

        property var level1: texture1
        property var level2: texture2
        property var level3: texture3
        property var level4: texture4
        property var level5: texture5
        property var level6: texture6
        property real weight1: root.weights[0]
        property real weight2: root.weights[1]
        property real weight3: root.weights[2]
        property real weight4: root.weights[3]
        property real weight5: root.weights[4]
        property real weight6: root.weights[5]
        fragmentShader: "qrc:/qt/qml/Vuruvizid/Design/shaders/fastblurblend.frag.qsb"
    }
}
