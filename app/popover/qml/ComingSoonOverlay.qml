import QtQuick
import Qt5Compat.GraphicalEffects
import Vuruvizid.Design

// Marks a card as not yet available: the card blurred, "Coming soon..." in
// its bottom trailing corner.
Item {
    id: root

    required property Item source

    // Blurred once and kept, unless the card changes.
    FastBlur {
        cached: true
        anchors.fill: parent
        source: root.source
        radius: 4
        transparentBorder: true
    }
    DSText {
        anchors.right: parent.right
        anchors.bottom: parent.bottom
        anchors.margins: 6
        text: qsTr("Coming soon...")
        fontSize: 14
        fontWeight: DSFontWeight.Semibold
        colorRole: DSColor.Text60
    }
}
