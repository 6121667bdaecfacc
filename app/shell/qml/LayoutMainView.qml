import QtQuick
import Vuruvizid.Design

// The whole window: the background picture, and over it the sidebar column
// (125 points) and the page in the rest of the width.
Item {
    id: root

    property string backgroundImageName
    property QtObject sidebar
    default property alias content: page.data

    Image {
        id: background
        anchors.fill: parent
        source: "assets/" + root.backgroundImageName + ".svg"
        sourceSize: Qt.size(width, height)
        fillMode: Image.Stretch
    }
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
