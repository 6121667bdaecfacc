import QtQuick
import Vuruvizid.Design

// What the large-and-old review shows when the chosen category has no file.
Item {
    id: root

    property string title
    property string imageName

    Column {
        anchors.top: parent.top
        anchors.topMargin: 86
        width: parent.width
        spacing: 46

        Image {
            objectName: "largeOldEmptyImage"
            anchors.horizontalCenter: parent.horizontalCenter
            width: 120
            height: 120
            source: "assets/" + root.imageName + ".svg"
            sourceSize.width: 240
            sourceSize.height: 240
            fillMode: Image.PreserveAspectFit
        }
        DSText {
            objectName: "largeOldEmptyTitle"
            width: parent.width
            horizontalAlignment: Text.AlignHCenter
            text: root.title
            fontSize: 30
            fontWeight: DSFontWeight.Light
            colorRole: DSColor.SubheaderDark
            wrapMode: Text.WordWrap
        }
    }
}
