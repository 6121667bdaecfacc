import QtQuick
import Vuruvizid.Design

// The standard push button: a frosted rounded panel with a gradient hairline
// and a title, in nine size styles and three states; the glow styles add a
// drop shadow and a green glow behind the panel. Every value drawn comes from
// ActionButtonLook, so the table lives (and is tested) in C++.
Pressable {
    id: root

    property string title
    property int buttonState: ActionButtonState.Normal
    property int style: ActionButtonStyle.Normal
    // 0 keeps the style's own minimum width and height.
    property real customMinWidth: 0
    property real customHeight: 0
    // A small activity view shown before the title while a `normal` button works.
    property Component loader: null
    // Pointer flags; kept by the button, settable for previews.
    property alias hovered: look.hovered
    property alias pressed: look.pressed
    readonly property alias look: look

    signal clicked()

    ActionButtonLook {
        id: look
        style: root.style
        buttonState: root.buttonState
        hasLoader: root.loader !== null
        customMinWidth: root.customMinWidth
        customHeight: root.customHeight
    }

    readonly property int transition: look.transitionDuration

    implicitWidth: Math.max(look.minimumWidth, label.implicitWidth + 2 * 20)
    implicitHeight: look.height
    opacity: look.opacity

    pressable: look.interactive
    focusRingRadius: look.cornerRadius
    onKeyboardPressed: root.clicked()

    Accessible.role: Accessible.Button
    Accessible.name: title
    Accessible.description: look.accessibilityHint
    // Qt 6.4 tells a screen reader nothing of a Qt Quick item's enabled
    // state; a button that cannot act at least does not say it takes the focus.
    Accessible.focusable: look.interactive
    Accessible.onPressAction: if (look.interactive) root.clicked()

    // Drop shadow: black, moved down, under the panel.
    BlurredShapeEffect {
        anchors.fill: parent
        anchors.topMargin: look.shadowOffsetY
        anchors.bottomMargin: -look.shadowOffsetY
        visible: look.showsShadow
        cornerRadius: look.shadowRadius
        color: "black"
        radius: look.shadowBlur * 2
        samples: look.shadowBlur * 4 + 1
        deviation: look.shadowBlur
        opacity: look.shadowOpacity
        Behavior on opacity { NumberAnimation { duration: root.transition; easing.type: Easing.InOutQuad } }
    }

    VisualEffectView {
        anchors.fill: parent
        material: VisualEffectMaterial.HudWindow
        blendingMode: VisualEffectMaterial.WithinWindow
        radius: look.cornerRadius
    }
    // Glow: the panel's shape in green, blurred. It lies over the frosted
    // material and under the fill, since a real frosted panel would show the
    // glow behind it through its blur.
    BlurredShapeEffect {
        objectName: "actionButtonGlow"
        anchors.fill: parent
        visible: look.showsGlow
        cornerRadius: look.glowRadius
        color: look.glowColor
        radius: look.glowBlur * 2
        samples: look.glowBlur * 4 + 1
        deviation: look.glowBlur
        opacity: look.glowOpacity
        Behavior on opacity { NumberAnimation { duration: root.transition; easing.type: Easing.InOutQuad } }
    }

    ContinuousRectangle {
        anchors.fill: parent
        radius: look.cornerRadius
        color: look.fillColor
        Behavior on color { ColorAnimation { duration: root.transition; easing.type: Easing.InOutQuad } }
    }

    Row {
        id: label
        anchors.centerIn: parent
        spacing: loaderSlot.visible ? 10 : 0

        Item {
            id: loaderSlot
            width: visible ? 18 : 0
            height: 18
            anchors.verticalCenter: parent.verticalCenter
            visible: opacity > 0
            opacity: look.showsLoader ? 1 : 0
            Behavior on opacity { NumberAnimation { duration: 200 } }

            // Not a Loader: the screen's component may be bound to its file.
            BoundLoader {
                anchors.fill: parent
                active: root.loader !== null
                sourceComponent: root.loader
            }
        }
        DSText {
            anchors.verticalCenter: parent.verticalCenter
            text: root.title
            // The button itself carries the title for a screen reader.
            Accessible.ignored: true
            fontSize: 15
            fontWeight: DSFontWeight.Regular
            colorRole: DSColor.Positive
            targetLineHeight: 30
            lineLimit: 1
            opacity: look.titleOpacity
        }
    }

    GradientBorder {
        anchors.fill: parent
        radius: look.cornerRadius
        lineWidth: 1
        gradient: DSColor.accentBorder()
    }

    MouseArea {
        anchors.fill: parent
        enabled: look.interactive
        hoverEnabled: true
        onContainsMouseChanged: look.pointerHovered(containsMouse)
        onPressedChanged: look.pointerPressed(pressed)
        onClicked: if (look.interactive) root.clicked()
    }
}
