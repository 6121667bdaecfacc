import QtQuick
import Vuruvizid.Design
import Vuruvizid.Shell

// The whole window: the route's background, and over it the sidebar column
// (125 points) and the page in the rest of the width.
Item {
    id: root

    required property string backgroundName
    required property SidebarViewModel sidebar
    default property alias content: page.data

    // Gradients drawn as coloured triangles: the window draws all of it on
    // every frame, and a stretched picture cost far more to sample.
    WindowBackground {
        id: background
        objectName: "windowBackground"
        anchors.fill: parent
        name: root.backgroundName
        // Views that take a picture of it take a new one for a new background.
        onNameChanged: root.Backdrop.markContentChanged()
    }
    // What the frosted panels stand on: gradients alone, which a blur leaves as
    // they are, so the panels let the background show through their tint.
    Backdrop.item: background
    Backdrop.smooth: true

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
