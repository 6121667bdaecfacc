import QtQuick
import Vuruvizid.Design
import Vuruvizid.Shell

// One sidebar button, 90 x 100 points. Active (selected or hovered) shows the
// hover icon, the bright title and the soft gradient plate with its shadow
// behind; every value comes from SidebarItemLook.
Pressable {
    id: root

    property string title
    property string iconBaseName
    property bool isSelected: false
    property alias isHovered: look.isHovered
    readonly property alias look: look

    signal activated()

    SidebarItemLook {
        id: look
        isSelected: root.isSelected
        iconBaseName: root.iconBaseName
    }

    width: 90
    height: 100

    focusRingRadius: 12
    onKeyboardPressed: root.activated()

    Accessible.role: Accessible.Button
    Accessible.name: title
    Accessible.checkable: true
    Accessible.checked: root.isSelected
    Accessible.focusable: true
    Accessible.onPressAction: root.activated()

    Item {
        id: plate
        objectName: "sidebarPlate"
        anchors.fill: parent
        scale: look.plateScale
        opacity: look.plateOpacity
        Behavior on scale { NumberAnimation { duration: look.plateTransitionDuration; easing.type: Easing.InOutQuad } }
        Behavior on opacity { NumberAnimation { duration: look.plateTransitionDuration; easing.type: Easing.InOutQuad } }

        // The shadow of the plate: a soft black glow of the same rounded shape.
        RectangularGlowEffect {
            objectName: "sidebarPlateShadow"
            anchors.fill: parent
            glowRadius: look.plateShadowRadius
            cornerRadius: 12 + glowRadius
            spread: 0
            color: look.plateShadowColor
            Behavior on glowRadius { NumberAnimation { duration: look.plateTransitionDuration; easing.type: Easing.InOutQuad } }
        }
        Rectangle {
            anchors.fill: parent
            radius: 12
            gradient: Gradient {
                GradientStop { position: 0; color: DSColor.paintColor(DSColor.SidebarSelectionStart) }
                GradientStop { position: 1; color: DSColor.paintColor(DSColor.SidebarSelectionEnd) }
            }
        }
    }

    Column {
        anchors.centerIn: parent
        spacing: 10

        // The two pictures cross-fade as the button turns active or idle.
        Item {
            anchors.horizontalCenter: parent.horizontalCenter
            width: 30
            height: 30
            Image {
                anchors.fill: parent
                source: "assets/" + look.idleIconName + ".svg"
                sourceSize.width: 60
                sourceSize.height: 60
                fillMode: Image.PreserveAspectFit
                opacity: 1 - activeIcon.opacity
            }
            Image {
                id: activeIcon
                objectName: "sidebarActiveIcon"
                anchors.fill: parent
                source: "assets/" + look.activeIconName + ".svg"
                sourceSize.width: 60
                sourceSize.height: 60
                fillMode: Image.PreserveAspectFit
                opacity: look.activeIconOpacity
                Behavior on opacity { NumberAnimation { duration: look.iconTransitionDuration; easing.type: Easing.InOutQuad } }
            }
        }
        DSText {
            anchors.horizontalCenter: parent.horizontalCenter
            text: root.title
            fontSize: 12
            fontWeight: DSFontWeight.Regular
            colorRole: look.titleColorRole
        }
    }

    HoverHandler { onHoveredChanged: look.isHovered = hovered }
    TapHandler { onTapped: root.activated() }
}
