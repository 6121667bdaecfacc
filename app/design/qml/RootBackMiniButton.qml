import QtQuick
import Vuruvizid.Design

// The back button of every detail page: "back", cross-fading to "back-hover"
// while the pointer is over it, it is held down or it has the keyboard focus.
// The platform's back key (Alt+Left) and Ctrl+Left do the same as a click
// while the button is on screen. The page decides where back goes (one step,
// as a rule).
Pressable {
    id: root

    property string toolTip: qsTr("Back to Home")
    readonly property bool highlighted: hover.hovered || tap.pressed || activeFocus

    signal clicked()

    width: 32
    height: 32
    focusRingRadius: 16
    onKeyboardPressed: root.clicked()

    Accessible.role: Accessible.Button
    Accessible.name: root.toolTip
    Accessible.focusable: true
    Accessible.onPressAction: root.clicked()

    Image {
        anchors.fill: parent
        fillMode: Image.PreserveAspectFit
        sourceSize.width: 64
        sourceSize.height: 64
        source: "assets/back.svg"
        opacity: root.highlighted ? 0 : 1
        Behavior on opacity { NumberAnimation { duration: 150; easing.type: Easing.InOutQuad } }
    }
    Image {
        anchors.fill: parent
        fillMode: Image.PreserveAspectFit
        sourceSize.width: 64
        sourceSize.height: 64
        source: "assets/back-hover.svg"
        opacity: root.highlighted ? 1 : 0
        Behavior on opacity { NumberAnimation { duration: 150; easing.type: Easing.InOutQuad } }
    }
    HoverHandler {
        id: hover
        cursorShape: Qt.PointingHandCursor
    }
    TapHandler {
        id: tap
        gesturePolicy: TapHandler.ReleaseWithinBounds
        onTapped: root.clicked()
    }
    Shortcut {
        sequences: ["Alt+Left", "Ctrl+Left"]
        enabled: root.visible && root.enabled
        onActivated: root.clicked()
    }
    DSToolTip {
        visible: hover.hovered
        delay: 600
        text: root.toolTip
    }
}
