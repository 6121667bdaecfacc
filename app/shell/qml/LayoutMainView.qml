import QtQuick
import Vuruvizid.Design
import Vuruvizid.Shell

// The whole window: the background picture, and over it the sidebar column
// (125 points) and the page in the rest of the width.
Item {
    id: root

    required property string backgroundImageName
    required property SidebarViewModel sidebar
    default property alias content: page.data

    Image {
        id: background
        anchors.fill: parent
        source: "assets/" + root.backgroundImageName + ".svg"
        // The pictures are soft gradients: drawn at half the window's size and
        // stretched, they look the same and take a quarter of the memory.
        sourceSize.width: 601
        sourceSize.height: 381
        fillMode: Image.Stretch
        smooth: true
        // Drawn off the main thread; the window's own colour is its dark base meanwhile.
        asynchronous: true
        // The frosted panels over it blur a picture of it: a new one once it has loaded.
        onStatusChanged: root.Backdrop.markContentChanged()
    }
    // The sidebar's frosted panel blurs the picture alone.
    Backdrop.item: background

    Row {
        anchors.fill: parent
        spacing: 0

        SidebarView {
            width: 125
            height: parent.height
            model: root.sidebar
        }
        Item {
            id: page
            width: parent.width - 125
            height: parent.height
        }
    }
}
