import QtQuick
import Vuruvizid.Design

// A card's icon: the picture fitted into 38 points on a 56-point dark circle.
Rectangle {
    id: root

    property string iconName

    width: 56
    height: 56
    radius: 28
    color: DSColor.shade40

    Image {
        anchors.centerIn: parent
        width: 38
        height: 38
        source: "assets/" + root.iconName + ".svg"
        sourceSize.width: 76
        sourceSize.height: 76
        fillMode: Image.PreserveAspectFit
    }
}
