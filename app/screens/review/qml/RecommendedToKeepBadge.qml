import QtQuick
import Vuruvizid.Design

// The mark of the copy the scanner suggests keeping.
Item {
    id: root

    property string title: qsTr("Recommended to Keep")
    property color backgroundColor: Qt.rgba(1, 1, 1, 0.1)
    property real cornerRadius: 6
    property real badgeHeight: 24
    property real horizontalPadding: 10
    property bool showBorder: false
    property color borderColor: Qt.rgba(1, 1, 1, 0.12)
    property real borderWidth: 1

    implicitWidth: label.implicitWidth + 2 * horizontalPadding
    implicitHeight: badgeHeight

    Rectangle {
        anchors.fill: parent
        radius: root.cornerRadius
        color: root.backgroundColor
        border.width: root.showBorder ? root.borderWidth : 0
        border.color: root.borderColor
    }
    DSText {
        id: label
        anchors.centerIn: parent
        text: root.title
        fontSize: 11
        fontWeight: DSFontWeight.Semibold
        colorRole: DSColor.Positive
        lineLimit: 1
        targetLineHeight: 20
    }
}
