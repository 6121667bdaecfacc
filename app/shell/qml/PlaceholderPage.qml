import QtQuick
import Vuruvizid.Design

// Stands for a section's page until the section's own screens land: the
// section's name and the page's route.
Item {
    id: root

    property string sectionTitle
    property string routeDescription

    Column {
        anchors.centerIn: parent
        spacing: 12

        DSText {
            objectName: "placeholderTitle"
            anchors.horizontalCenter: parent.horizontalCenter
            text: root.sectionTitle
            fontSize: 34
            fontWeight: DSFontWeight.Semibold
            colorRole: DSColor.Text100
        }
        DSText {
            anchors.horizontalCenter: parent.horizontalCenter
            text: root.routeDescription
            fontSize: 14
            fontWeight: DSFontWeight.Regular
            colorRole: DSColor.Text50
        }
    }
}
