import QtQuick
import Vuruvizid.Design

// The Performance home page's title with its subtitle below, centred.
Column {
    id: root

    property string title
    property string subtitle

    spacing: 10
    bottomPadding: 30

    DSText {
        objectName: "featureTitle"
        anchors.horizontalCenter: parent.horizontalCenter
        text: root.title
        fontSize: 28
        fontWeight: DSFontWeight.Semibold
        colorRole: DSColor.Text100
        alignment: Text.AlignHCenter
    }
    DSText {
        objectName: "featureSubtitle"
        anchors.horizontalCenter: parent.horizontalCenter
        text: root.subtitle
        fontSize: 15
        fontWeight: DSFontWeight.Regular
        colorRole: DSColor.Subheader
        alignment: Text.AlignHCenter
    }
}
