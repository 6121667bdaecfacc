import QtQuick
import Vuruvizid.Design

// A file's location as a link ("Location:" and the path, or the path alone),
// drawn as plain text and cut in the middle when too long. A click asks for
// the file to be revealed and goes no further: the row under the link does
// not also toggle its selection. Space or Return reveal it from the keyboard.
Pressable {
    id: root

    property string path
    property string prefix
    property real fontSize: 13

    signal reveal(string path)

    implicitWidth: label.implicitWidth
    implicitHeight: label.implicitHeight
    focusRingRadius: 3
    onKeyboardPressed: root.reveal(root.path)

    Accessible.role: Accessible.Link
    Accessible.name: label.text
    Accessible.focusable: true
    Accessible.onPressAction: root.reveal(root.path)

    DSText {
        id: label
        objectName: "pathLinkText"
        Accessible.ignored: true
        width: root.width
        textFormat: Text.PlainText
        text: root.prefix.length > 0 ? root.prefix + " " + root.path : root.path
        fontSize: root.fontSize
        fontWeight: DSFontWeight.Regular
        colorRole: area.containsMouse ? DSColor.LinkHover : DSColor.Link
        lineLimit: 1
        truncationMode: DSFont.Middle
    }
    // A MouseArea, not a handler: it takes the press for itself, so no tap
    // handler or mouse area of the row beneath sees the click.
    MouseArea {
        id: area
        objectName: "pathLinkArea"
        anchors.fill: parent
        hoverEnabled: true
        cursorShape: Qt.PointingHandCursor
        onClicked: root.reveal(root.path)
    }
}
