import QtQuick
import Vuruvizid.Design

// The overlay's "Cancel": a quiet outlined button that also answers Escape.
Pressable {
    id: root

    // Pointer over the button; settable for previews. Changes are not animated.
    property bool isHovered: false

    signal cancelRequested()

    implicitWidth: Math.max(120, caption.implicitWidth + 32)
    implicitHeight: 36

    focusRingRadius: 8
    onKeyboardPressed: root.cancelRequested()

    Accessible.role: Accessible.Button
    Accessible.name: caption.text
    Accessible.focusable: true
    Accessible.onPressAction: root.cancelRequested()

    ContinuousRectangle {
        anchors.fill: parent
        radius: 8
        color: Qt.rgba(1, 1, 1, root.isHovered ? 0.06 : 0.03)
        borderWidth: 1
        borderColor: Qt.rgba(1, 1, 1, root.isHovered ? 0.2 : 0.1)
    }
    Text {
        id: caption
        anchors.centerIn: parent
        text: qsTr("Cancel")
        font: DSFont.font(15, DSFontWeight.Medium)
        color: DSColor.textColor(DSColor.Text100)
    }
    HoverHandler {
        onHoveredChanged: root.isHovered = hovered
    }
    TapHandler {
        onTapped: root.cancelRequested()
    }
    Shortcut {
        // The platform's cancel key (StandardKey.Cancel) is Escape everywhere.
        sequence: "Esc"
        enabled: root.visible && root.enabled
        onActivated: root.cancelRequested()
    }
}
