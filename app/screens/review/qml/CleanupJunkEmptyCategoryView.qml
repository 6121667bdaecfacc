import QtQuick
import Vuruvizid.Design

// A category without junk: its picture and "No … Files found".
Item {
    id: root

    property string picture
    property string title

    implicitHeight: 86 + 120 + 46 + sentence.implicitHeight

    Image {
        id: image
        anchors.horizontalCenter: parent.horizontalCenter
        y: 86
        width: 120
        height: 120
        fillMode: Image.PreserveAspectFit
        sourceSize.width: 240
        sourceSize.height: 240
        source: "assets/" + root.picture + ".svg"
    }
    DSText {
        id: sentence
        objectName: "emptyTitle"
        anchors.horizontalCenter: parent.horizontalCenter
        anchors.top: image.bottom
        anchors.topMargin: 46
        textFormat: Text.PlainText
        text: root.title
        fontSize: 30
        fontWeight: DSFontWeight.Light
        colorRole: DSColor.SubheaderDark
        alignment: Text.AlignHCenter
    }
}
