import QtQuick

// Holds what changes every second or so, such as a live figure. A text that
// changes swaps its glyph nodes, and a node added or removed makes the scene
// graph sort and upload every batch of the window again; under a clip it
// rebuilds only what the clip holds. The clip reaches `bleed` points past the
// content on every side, so it cuts nothing: the boundary draws exactly what
// its content draws and is placed and sized as its content is.
Item {
    id: root

    default property alias content: holder.data
    property real bleed: 4

    implicitWidth: holder.childrenRect.width
    implicitHeight: holder.childrenRect.height

    Item {
        clip: true
        x: -root.bleed
        y: -root.bleed
        width: root.width + 2 * root.bleed
        height: root.height + 2 * root.bleed

        Item {
            id: holder
            x: root.bleed
            y: root.bleed
            width: root.width
            height: root.height
        }
    }
}
