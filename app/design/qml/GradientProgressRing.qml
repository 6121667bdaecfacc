pragma ComponentBehavior: Bound

import QtQuick
import Vuruvizid.Design

// A circular progress ring: a dim track, an arc stroked with an angular
// gradient, a blurred glow over the arc, and an optional continuous spin,
// stepped at a bounded rate and only while the ring is on screen.
Item {
    id: root

    // Fraction of the circle; undefined draws the full circle. Clamped to 0...1.
    property var progress: undefined
    property var ringStyle: GradientProgressRingPresets.preset156
    property var theme: GradientProgressRingPresets.standardTheme
    property bool spin: false
    property real spinPeriod: 1
    // The rotation target, kept in step with `spin` while the ring is shown.
    property bool spinning: false

    readonly property real clampedProgress: GradientProgressRingPresets.clamp(progress)
    property real shownProgress: clampedProgress
    Behavior on shownProgress { NumberAnimation { duration: 250; easing.type: Easing.InOutQuad } }

    readonly property real glowPadding: Math.ceil(theme.glowBlur * 3)

    implicitWidth: ringStyle.size
    implicitHeight: ringStyle.size

    Component.onCompleted: spinning = spin
    onSpinChanged: spinning = spin

    // Made only while the ring shows: hidden (itself, or on a page kept alive
    // off screen), its arcs and their glow would still be painted and kept.
    BoundLoader {
        anchors.fill: parent
        active: root.visible
        sourceComponent: Item {
            RingArc {
                id: track
                anchors.fill: parent
                progress: 1
                lineWidth: root.ringStyle.lineWidth
                lineCap: root.ringStyle.lineCap
                lineJoin: root.ringStyle.lineJoin
                color: root.theme.trackColor
            }

            Item {
                id: turning
                anchors.fill: parent

                RingArc {
                    anchors.fill: parent
                    progress: root.shownProgress
                    lineWidth: root.ringStyle.lineWidth
                    startAngle: root.ringStyle.startAngle
                    lineCap: root.ringStyle.lineCap
                    lineJoin: root.ringStyle.lineJoin
                    gradientStops: root.theme.gradientStops
                }

                // Wrapped in a plain item, so the blur draws it into a texture of its own.
                Item {
                    id: glowArc
                    anchors.fill: parent
                    anchors.margins: -root.glowPadding
                    visible: false

                    RingArc {
                        anchors.fill: parent
                        padding: root.glowPadding
                        progress: root.shownProgress
                        lineWidth: root.ringStyle.lineWidth
                        startAngle: root.ringStyle.startAngle
                        lineCap: root.ringStyle.lineCap
                        lineJoin: root.ringStyle.lineJoin
                        color: DSColor.withOpacity(root.theme.glowColor, root.theme.glowOpacity)
                    }
                }
                // Blurred once and kept: the arc turns, its glow does not change.
                GaussianBlurEffect {
                    anchors.fill: glowArc
                    cached: true
                    source: glowArc
                    radius: Math.max(1, root.theme.glowBlur * 2)
                    samples: Math.max(3, Math.ceil(root.theme.glowBlur * 4) + 1)
                    deviation: Math.max(0.5, root.theme.glowBlur)
                    opacity: 0.7
                }

                SteppedSpin {
                    id: spinner
                    objectName: "ringSpinner"
                    target: turning
                    spinning: root.spinning
                    period: GradientProgressRingPresets.spinPeriodFor(root.spinPeriod)
                }
                RotationAnimator {
                    id: settle
                    target: turning
                    to: 0
                    duration: 350
                    easing.type: Easing.InOutQuad
                }
            }

            Connections {
                target: root
                function onSpinningChanged() {
                    if (root.spinning) {
                        settle.stop()
                    } else {
                        settle.from = turning.rotation % 360
                        settle.start()
                    }
                }
            }
        }
    }
}
