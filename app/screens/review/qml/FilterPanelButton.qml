import QtQuick
import Vuruvizid.Design
import Vuruvizid.Review

// One filter chip: icon and label in a capsule, brighter while active or
// under the pointer, with a gradient hairline while active and not hovered.
Pressable {
    id: root

    property string text
    property string icon
    property string iconActive
    property string iconClean
    property bool isClean: false
    property bool isActive: false

    signal tapped()

    FilterChipLook {
        id: look
        icon: root.icon
        iconActive: root.iconActive
        iconClean: root.iconClean
        isClean: root.isClean
        isActive: root.isActive
        isHovered: hover.hovered
    }

    implicitWidth: Math.max(112, content.implicitWidth + 2 * 20)
    implicitHeight: 34

    focusRingRadius: height / 2
    onKeyboardPressed: root.tapped()

    Accessible.role: Accessible.Button
    Accessible.name: root.text
    Accessible.checkable: true
    Accessible.checked: root.isActive
    Accessible.focusable: true
    Accessible.onPressAction: root.tapped()

    Rectangle {
        anchors.fill: parent
        radius: height / 2
        color: look.brightFill ? DSColor.white20 : DSColor.white10
        Behavior on color { ColorAnimation { duration: 150; easing.type: Easing.InOutQuad } }
    }
    GradientBorder {
        anchors.fill: parent
        anchors.margins: 0.5
        radius: 34
        lineWidth: 1
        gradient: DSColor.accentBorder()
        opacity: look.showsBorder ? 1 : 0
        Behavior on opacity { NumberAnimation { duration: 150; easing.type: Easing.InOutQuad } }
    }
    Row {
        id: content
        anchors.centerIn: parent
        spacing: 10
        Image {
            anchors.verticalCenter: parent.verticalCenter
            width: 16
            height: 16
            sourceSize.width: 32
            sourceSize.height: 32
            source: look.iconName.length > 0 ? "assets/" + look.iconName + ".svg" : ""
        }
        DSText {
            objectName: "chipText"
            anchors.verticalCenter: parent.verticalCenter
            textFormat: Text.PlainText
            text: root.text
            fontWeight: DSFontWeight.Medium
            fontSize: 14
            colorRole: look.textRole
            lineLimit: 1
        }
    }
    HoverHandler {
        id: hover
        cursorShape: Qt.PointingHandCursor
    }
    TapHandler {
        onTapped: root.tapped()
    }
}
