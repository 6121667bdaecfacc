import QtQuick
import Vuruvizid.Design

// The frame every account card shares: a rounded panel with a soft shadow,
// a hairline border and the "Powered by" badge in its top left corner.
Item {
    id: root

    default property alias content: contentLayer.data

    width: 330
    height: 270

    // The soft shadow, 4 points down, under the panel.
    GaussianBlurEffect {
        cached: true
        anchors.fill: base
        anchors.topMargin: 4
        anchors.bottomMargin: -4
        source: base
        transparentBorder: true
        colorized: true
        color: Qt.rgba(0, 0, 0, 0.25)
        radius: 2
        samples: 5
    }
    Rectangle {
        id: base
        anchors.fill: parent
        radius: 20
        color: Assets.color("Login Main Background")
    }
    Rectangle {
        anchors.fill: parent
        anchors.margins: 0.5
        radius: 19.5
        color: "transparent"
        border.width: 1
        border.color: Assets.color("Login Border")
    }
    Image {
        x: 20
        y: 16
        source: Assets.image("Powered By Duvivevav")
    }
    Item {
        id: contentLayer
        anchors.fill: parent
    }
}
