import QtQuick
import Qt5Compat.GraphicalEffects
import Vuruvizid.Design

// The frame every account card shares: a rounded panel with a soft shadow,
// a hairline border and the "Powered by" badge in its top left corner.
Item {
    id: root

    default property alias content: contentLayer.data

    width: 330
    height: 270

    Rectangle {
        id: base
        anchors.fill: parent
        radius: 20
        color: Assets.color("Login Main Background")
        visible: false
    }
    DropShadow {
        cached: true
        anchors.fill: base
        source: base
        color: Qt.rgba(0, 0, 0, 0.25)
        radius: 2
        samples: 5
        verticalOffset: 4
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
