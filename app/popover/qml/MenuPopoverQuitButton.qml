import QtQuick
import Vuruvizid.Design

// "Quit" beside a process; the row reports its process id.
Rectangle {
    id: root

    property bool isHovering: mouse.containsMouse
    signal clicked()

    implicitWidth: Math.max(70, label.implicitWidth + 20)
    implicitHeight: 24
    radius: 6
    color: isHovering ? DSColor.shade40 : DSColor.currentThemeShade20()

    DSText {
        id: label
        anchors.centerIn: parent
        text: qsTr("Quit")
        fontSize: 12
        fontWeight: DSFontWeight.Regular
        colorRole: DSColor.Link
        lineLimit: 1
    }
    MouseArea {
        id: mouse
        anchors.fill: parent
        hoverEnabled: true
        cursorShape: Qt.PointingHandCursor
        onClicked: root.clicked()
    }
}
