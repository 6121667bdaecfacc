import QtQuick
import Vuruvizid.Design

// One frosted panel of the gallery with its heading.
Item {
    id: root

    property string title
    default property alias content: body.data

    VisualEffectView {
        anchors.fill: parent
        material: VisualEffectMaterial.HudWindow
        radius: 16
    }
    ContinuousRectangle {
        anchors.fill: parent
        radius: 16
        color: DSColor.shade40
        borderColor: DSColor.white10
    }
    DSText {
        id: heading
        x: 18
        y: 14
        text: root.title
        fontStyle: DSFont.XSmall
        colorRole: DSColor.Subheader
    }
    Item {
        id: body
        anchors.fill: parent
        anchors.topMargin: 44
        anchors.leftMargin: 18
        anchors.rightMargin: 18
        anchors.bottomMargin: 14
    }
}
