import QtQuick
import QtQuick.Controls.Basic
import Vuruvizid.Design

// The back button of a detail page: "back", cross-fading to "back-hover"
// while the pointer is over it or it is held down; Ctrl+Left does the same
// as a click. The page decides where back goes (one step, as a rule).
Item {
    id: root

    property string toolTip: qsTr("Back to Home")
    readonly property bool highlighted: hover.hovered || tap.pressed

    signal clicked()

    width: 32
    height: 32

    Accessible.role: Accessible.Button
    Accessible.name: root.toolTip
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
        sequence: "Ctrl+Left"
        onActivated: root.clicked()
    }
    DSToolTip {
        visible: hover.hovered
        delay: 600
        text: root.toolTip
    }
}
