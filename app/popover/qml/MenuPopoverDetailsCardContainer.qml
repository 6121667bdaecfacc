import QtQuick

// The frame of a detail page's card: a fixed height and the gradient
// background at rest (no page lets it react to the pointer).
Item {
    id: root

    property real cardHeight: 155
    default property alias content: contentArea.data

    implicitHeight: cardHeight
    height: cardHeight

    MenuPopoverCardGradientBackground {
        anchors.fill: parent
        isHovering: false
    }
    Item {
        id: contentArea
        anchors.fill: parent
    }
}
