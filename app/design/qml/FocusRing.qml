import QtQuick
import Vuruvizid.Design

// The mark of keyboard focus every pressable control draws: an accent outline
// just outside the control, shown while the control holds the active focus,
// so a Tab press always shows where it landed.
Rectangle {
    id: root
    objectName: "focusRing"

    // The control's own corner radius; the outline follows it 3 points out.
    property real cornerRadius: 6
    required property Item control

    anchors.fill: control
    anchors.margins: -3
    radius: cornerRadius + 3
    color: "transparent"
    border.width: 2
    border.color: DSColor.focusRing
    visible: control.activeFocus
}
