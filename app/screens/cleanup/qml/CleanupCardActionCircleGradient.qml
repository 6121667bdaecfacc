import QtQuick
import Vuruvizid.Design

// A round backdrop filling the space it is given, with its content on top;
// its user sizes it.
Item {
    id: backdrop

    default property alias content: holder.data

    Rectangle {
        anchors.fill: parent
        radius: Math.min(width, height) / 2
        color: DSColor.currentThemeShade20()
    }
    Item {
        id: holder
        anchors.fill: parent
    }
}
