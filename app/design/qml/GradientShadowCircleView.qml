import QtQuick
import Vuruvizid.Design
import Qt5Compat.GraphicalEffects

// A filled circle casting a coloured shadow 10 points down, with the caller's
// content centred on it. The content slot takes the size of what it holds, so
// the content sets its own size and no anchors.
Item {
    id: root

    default property alias content: contentSlot.data
    property color fillColor: DSColor.paintColor(DSColor.CircleFill)
    property color shadowColor: DSColor.textColor(DSColor.Positive)

    Rectangle {
        id: circle
        anchors.centerIn: parent
        width: Math.min(root.width, root.height)
        height: width
        radius: width / 2
        color: root.fillColor
        visible: false
    }
    // Drawn once and kept: the circle and its shadow do not change.
    DropShadow {
        cached: true
        objectName: "circleShadow"
        anchors.fill: circle
        source: circle
        transparentBorder: true
        color: root.shadowColor
        radius: 10
        samples: 21
        verticalOffset: 10
        horizontalOffset: 0
    }
    Item {
        id: contentSlot
        anchors.centerIn: circle
        width: childrenRect.width
        height: childrenRect.height
    }
}
