import QtQuick
import Vuruvizid.Design

// A filled circle casting a coloured shadow 10 points down, with the caller's
// content centred on it. The content slot takes the size of what it holds, so
// the content sets its own size and no anchors.
Item {
    id: root

    default property alias content: contentSlot.data
    property color fillColor: DSColor.paintColor(DSColor.CircleFill)
    property color shadowColor: DSColor.textColor(DSColor.Positive)

    // The shadow: the circle's shape blurred in the shadow colour, 10 points
    // down, under the circle.
    BlurredShapeEffect {
        objectName: "circleShadow"
        anchors.fill: circle
        anchors.topMargin: 10
        anchors.bottomMargin: -10
        cornerRadius: circle.radius
        color: root.shadowColor
        radius: 10
        samples: 21
    }
    Rectangle {
        id: circle
        anchors.centerIn: parent
        width: Math.min(root.width, root.height)
        height: width
        radius: width / 2
        color: root.fillColor
    }
    Item {
        id: contentSlot
        anchors.centerIn: circle
        width: childrenRect.width
        height: childrenRect.height
    }
}
