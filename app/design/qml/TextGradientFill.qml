import QtQuick
import Qt5Compat.GraphicalEffects

// Fills the glyphs of a layered text with a linear gradient given in unit
// coordinates ({ stops, start, end } as DSColor hands them out).
LinearGradient {
    id: root

    property var gradientValue

    start: Qt.point(gradientValue.start.x * width, gradientValue.start.y * height)
    end: Qt.point(gradientValue.end.x * width, gradientValue.end.y * height)
    gradient: Gradient {
        GradientStop { position: root.gradientValue.stops[0].position; color: root.gradientValue.stops[0].color }
        GradientStop { position: root.gradientValue.stops[1].position; color: root.gradientValue.stops[1].color }
    }
}
