pragma ComponentBehavior: Bound

import QtQuick
import Vuruvizid.Design

// The frosted backdrop of panels and buttons: what lies behind (the nearest
// `Backdrop.item` among the ancestors) blurred, under the material's tint.
// Without a backdrop the tint alone gives the translucent look.
//
// The blur is of a picture of the backdrop, taken again only when the view
// shows, moves or resizes, or when the backdrop says it draws something else
// (`Backdrop.markContentChanged()`); between times each frame draws the
// kept result, masked to the rounded corners. A picture taken every frame, blurred and
// masked again, cost most of every frame the window drew under a spinner.
Item {
    id: root

    property int material: VisualEffectMaterial.HudWindow
    property int blendingMode: VisualEffectMaterial.WithinWindow
    // Rounds the corners of the material; 0 leaves it square (the caller may clip).
    property real radius: 0

    property Backdrop backdropOwner: null
    readonly property Item backdrop: backdropOwner ? backdropOwner.item : null
    readonly property bool blurs: backdrop !== null && !backdropOwner.smooth
    readonly property color tint: VisualEffectMaterial.tint(material)
    property rect region: Qt.rect(0, 0, 0, 0)

    function updateRegion() {
        if (!blurs || !visible)
            return
        const origin = root.mapToItem(backdrop, 0, 0)
        const next = Qt.rect(origin.x, origin.y, width, height)
        if (next.x !== region.x || next.y !== region.y || next.width !== region.width || next.height !== region.height) {
            region = next
            retake()
        }
    }
    function findBackdrop() {
        backdropOwner = VisualEffectMaterial.backdropOwnerFor(root)
        updateRegion()
        retake()
    }
    function retake() {
        behind.scheduleUpdate()
    }

    // A popup's content is made before the popup first opens, outside any
    // window: the backdrop is found once the view is in a window.
    readonly property QtObject placedIn: root.Window.window
    onPlacedInChanged: findBackdrop()
    Component.onCompleted: findBackdrop()
    onParentChanged: findBackdrop()
    onWidthChanged: updateRegion()
    onHeightChanged: updateRegion()
    onVisibleChanged: {
        updateRegion()
        if (visible)
            retake()
    }
    onBackdropChanged: {
        updateRegion()
        retake()
    }
    onBlursChanged: {
        updateRegion()
        retake()
    }

    Connections {
        target: root.backdropOwner
        function onContentChanged() { root.retake() }
    }
    // Panels move with their pages (and animations), so the region under the
    // view is looked up again before each frame; unchanged regions cost nothing.
    Connections {
        target: root.Window.window
        enabled: root.blurs
        function onAfterAnimating() { root.updateRegion() }
    }

    Item {
        id: surface
        anchors.fill: parent
        visible: root.blurs
        layer.enabled: root.blurs && root.radius > 0
        layer.effect: AlphaMask {
            id: mask
            maskSource: ContinuousShape {
                width: mask.width
                height: mask.height
                radius: root.radius
            }
        }

        ShaderEffectSource {
            id: behind
            objectName: "visualEffectBehind"
            anchors.fill: parent
            visible: false
            // Only once the region is known: an empty rectangle would take the
            // whole backdrop, a window-sized texture, for the first frames.
            sourceItem: root.blurs && root.region.width > 0 && root.region.height > 0 ? root.backdrop : null
            sourceRect: root.region
            live: false
        }
        FastBlurEffect {
            anchors.fill: parent
            visible: root.blurs
            source: behind
            radius: VisualEffectMaterial.blurRadius(root.material)
            cached: true
        }
        Rectangle {
            anchors.fill: parent
            color: root.tint
        }
    }
    // The tint alone, the smooth backdrop showing through it. Made only while
    // it shows (no blur, the view on screen): hidden, it would still be
    // painted and kept. Loaded by address, as Qt 6.4's Loader refuses this
    // file's bound components, and not through a BoundLoader, whose delegate
    // model each of the window's many views would carry.
    Loader {
        anchors.fill: parent
        active: !root.blurs && root.visible
        Component.onCompleted: setSource(Qt.resolvedUrl("ContinuousShape.qml"),
                                         {radius: Qt.binding(() => root.radius), color: Qt.binding(() => root.tint)})
    }
}
