import QtQuick
import Vuruvizid.Design

// One face of a picture card: a frosted panel under a picture that cross-fades
// to a second picture while the caller says the card is hovered, with the
// caller's content on top in the top trailing corner. Nothing draws outside
// the rounded face.
Item {
    id: root

    default property alias content: contentSlot.data
    property string backgroundImageName
    property string hoverImageName
    // Pictures by address, for pictures that are not in the catalogue.
    property url backgroundSource: backgroundImageName.length > 0 ? Assets.image(backgroundImageName) : ""
    property url hoverSource: hoverImageName.length > 0 ? Assets.image(hoverImageName) : ""
    property bool isHovered: false

    layer.enabled: true
    layer.smooth: true
    layer.effect: AlphaMask {
        id: mask
        maskSource: ContinuousShape {
            width: mask.width
            height: mask.height
            radius: 16
        }
    }

    VisualEffectView {
        anchors.fill: parent
        material: VisualEffectMaterial.HudWindow
        blendingMode: VisualEffectMaterial.WithinWindow
    }
    Image {
        anchors.fill: parent
        source: root.backgroundSource
        fillMode: Image.Stretch
        sourceSize.width: root.width
        sourceSize.height: root.height
        opacity: root.isHovered ? 0 : 1
        Behavior on opacity { NumberAnimation { duration: 300; easing.type: Easing.InOutQuad } }
    }
    Image {
        anchors.fill: parent
        source: root.hoverSource
        fillMode: Image.Stretch
        sourceSize.width: root.width
        sourceSize.height: root.height
        opacity: root.isHovered ? 1 : 0
        Behavior on opacity { NumberAnimation { duration: 300; easing.type: Easing.InOutQuad } }
    }
    Item {
        id: contentSlot
        anchors.top: parent.top
        anchors.right: parent.right
        width: Math.min(childrenRect.width, root.width)
        height: Math.min(childrenRect.height, root.height)
    }
}
