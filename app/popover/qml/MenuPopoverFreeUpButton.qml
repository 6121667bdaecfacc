import QtQuick
import Vuruvizid.Design

// The link-style "Free up" button; disabled, it ignores clicks.
DSLink {
    id: root

    property bool underline: false
    signal clicked()

    fontSize: 13
    fontWeight: DSFontWeight.Semibold
    restRole: DSColor.Link
    hoverRole: enabled ? DSColor.LinkHover : DSColor.Link
    showUnderline: underline
    isAction: enabled
    onActivated: root.clicked()

    // A mouse area takes the press for itself, so the card under the button
    // does not open its page too.
    MouseArea {
        anchors.fill: parent
        enabled: root.enabled
        cursorShape: Qt.PointingHandCursor
        onClicked: root.clicked()
    }
}
