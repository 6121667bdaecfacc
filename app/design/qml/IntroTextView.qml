import QtQuick
import Vuruvizid.Design

// A centred block of a large gradient title over a smaller description; either
// may be absent (undefined or empty).
Column {
    id: root

    property var title: undefined
    property var description: undefined
    property real titleSpacing: 0
    property bool showBottomPadding: false

    readonly property bool hasTitle: title !== undefined && title !== null
    readonly property bool hasDescription: description !== undefined && description !== null

    spacing: titleSpacing

    Item {
        visible: root.hasTitle
        width: root.width
        height: introTitle.implicitHeight + (root.showBottomPadding ? 9 : 0)
        IntroTitle {
            id: introTitle
            width: parent.width
            title: root.hasTitle ? root.title : ""
        }
    }
    IntroDescription {
        visible: root.hasDescription
        anchors.horizontalCenter: parent.horizontalCenter
        width: Math.min(implicitWidth, root.width)
        text: root.hasDescription ? root.description : ""
    }
}
