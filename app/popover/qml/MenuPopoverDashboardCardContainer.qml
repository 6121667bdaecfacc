import QtQuick
import Vuruvizid.Design

// The frame of a dashboard card: a fixed height, padding, rounded corners and
// the gradient background, highlighted under the pointer (or when asked, or
// while a card that opens a page holds the keyboard focus).
Item {
    id: root

    property real cardHeight: 70
    property bool allowHover: true
    property bool fakeHover: false
    property bool isHovering: false
    readonly property bool highlighted: allowHover && (isHovering || fakeHover || activeFocus)
    default property alias content: contentArea.data

    implicitHeight: cardHeight
    height: cardHeight

    MenuPopoverCardGradientBackground {
        anchors.fill: parent
        isHovering: root.highlighted
    }
    Item {
        id: contentArea
        anchors.fill: parent
        anchors.leftMargin: 14
        anchors.rightMargin: 14
        anchors.topMargin: 10
        anchors.bottomMargin: 14
    }
    HoverHandler {
        onHoveredChanged: if (root.allowHover) root.isHovering = hovered
    }
    FocusRing {
        control: root
        cornerRadius: 12
    }
}
