import QtQuick
import Vuruvizid.Design

// A small card of two faces that turns over in 3D on a click when it has a
// back (ease-in-out, 0.4 s); without a back a click does nothing. Space or
// Return turn it as a click does; a screen reader reads it as a button named
// by its title, with its status as the description.
Item {
    id: root

    property bool hasBack: false
    property bool isFlipped: false
    property string title
    property string statusText
    property alias front: frontFace.data
    property alias back: backFace.data
    readonly property bool showsBack: root.isFlipped && root.hasBack

    signal flipped(bool toBack)

    width: 290
    height: 130

    function flip() {
        if (!root.hasBack)
            return
        root.isFlipped = !root.isFlipped
        root.flipped(root.isFlipped)
    }

    KeyboardPress.enabled: root.hasBack
    KeyboardPress.onActivated: root.flip()
    Accessible.role: Accessible.Button
    Accessible.name: root.title
    Accessible.description: root.statusText
    Accessible.focusable: root.hasBack
    Accessible.onPressAction: root.flip()

    HoverHandler {
        id: hover
    }
    TapHandler {
        onTapped: root.flip()
    }
    FocusRing {
        control: root
        cornerRadius: 16
    }

    CardSide {
        id: frontSide
        anchors.fill: parent
        backgroundSource: Qt.resolvedUrl("assets/performance_card_small_bg.svg")
        hoverSource: Qt.resolvedUrl("assets/performance_card_small_hover_bg.svg")
        isHovered: hover.hovered || root.activeFocus
        opacity: root.showsBack ? 0 : 1
        transform: Rotation {
            origin.x: frontSide.width / 2
            origin.y: frontSide.height / 2
            axis { x: 0; y: 1; z: 0 }
            angle: root.showsBack ? 180 : 0
            Behavior on angle { NumberAnimation { duration: 400; easing.type: Easing.InOutQuad } }
        }
        Behavior on opacity { NumberAnimation { duration: 400; easing.type: Easing.InOutQuad } }

        Item {
            id: frontFace
            width: root.width
            height: root.height
        }
    }
    CardSide {
        id: backSide
        anchors.fill: parent
        backgroundSource: Qt.resolvedUrl("assets/performance_card_small_bg.svg")
        hoverSource: Qt.resolvedUrl("assets/performance_card_small_hover_bg.svg")
        isHovered: hover.hovered || root.activeFocus
        opacity: root.showsBack ? 1 : 0
        visible: opacity > 0
        transform: Rotation {
            origin.x: backSide.width / 2
            origin.y: backSide.height / 2
            axis { x: 0; y: 1; z: 0 }
            angle: root.isFlipped ? 0 : -180
            Behavior on angle { NumberAnimation { duration: 400; easing.type: Easing.InOutQuad } }
        }
        Behavior on opacity { NumberAnimation { duration: 400; easing.type: Easing.InOutQuad } }

        Item {
            id: backFace
            width: root.width
            height: root.height
        }
    }
}
