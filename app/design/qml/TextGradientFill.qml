import QtQuick

// Fills the glyphs of a layered text with a linear gradient given in unit
// coordinates ({ stops, start, end } as DSColor hands them out), with a
// shader compiled with the application. The layer comes in as `source`.
ShaderEffect {
    id: root

    property var gradientValue
    property var source

    // Where the gradient runs, in pixels.
    readonly property real deltaX: (gradientValue.end.x - gradientValue.start.x) * width
    readonly property real deltaY: (gradientValue.end.y - gradientValue.start.y) * height
    readonly property real angle: Math.atan2(deltaX, deltaY)

    property point startPoint: Qt.point(gradientValue.start.x, gradientValue.start.y)
    property point direction: Qt.point(Math.sin(angle), Math.cos(angle))
    property real inverseLength: 1 / Math.sqrt(Math.pow(deltaX / width, 2) + Math.pow(deltaY / height, 2))
    property color firstColor: gradientValue.stops[0].color
    property color secondColor: gradientValue.stops[1].color
    property real firstPosition: gradientValue.stops[0].position
    property real secondPosition: gradientValue.stops[1].position
    fragmentShader: "qrc:/qt/qml/Vuruvizid/Design/shaders/gradientfill.frag.qsb"
}
