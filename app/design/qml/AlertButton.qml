import QtQuick
import Vuruvizid.Design

// One button of an alert. Every colour comes from AlertButtonLook: the first
// button filled unless it cancels, the second outlined.
Pressable {
    id: root

    property string title
    property int role: AlertButtonRole.Default
    property bool isPrimary: true
    readonly property alias look: look

    signal triggered()

    AlertButtonLook {
        id: look
        title: root.title
        role: root.role
        isPrimary: root.isPrimary
    }

    implicitHeight: 28
    implicitWidth: Math.max(96, caption.implicitWidth + 24)

    focusRingRadius: 7
    onKeyboardPressed: root.triggered()

    Accessible.role: Accessible.Button
    Accessible.name: look.shownTitle
    Accessible.focusable: true
    Accessible.onPressAction: root.triggered()

    Rectangle {
        anchors.fill: parent
        radius: 7
        color: look.fillColor
        border.width: 1
        border.color: look.borderColor
    }
    Text {
        id: caption
        anchors.centerIn: parent
        text: look.shownTitle
        textFormat: Text.PlainText
        font: DSFont.font(13, DSFontWeight.Medium)
        color: look.titleColor
    }
    HoverHandler { onHoveredChanged: look.hovered = hovered }
    TapHandler { onTapped: root.triggered() }
}
