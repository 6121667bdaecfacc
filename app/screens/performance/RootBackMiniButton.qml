import QtQuick

// The detail pages' back button: a 32-point circle with an arrow, brighter
// under the pointer; a click goes back one step.
Image {
    id: root

    signal clicked()

    width: 32
    height: 32
    source: hover.hovered ? "assets/back-hover.svg" : "assets/back.svg"
    sourceSize.width: 64
    sourceSize.height: 64

    HoverHandler {
        id: hover
        cursorShape: Qt.PointingHandCursor
    }
    TapHandler {
        onTapped: root.clicked()
    }
}
