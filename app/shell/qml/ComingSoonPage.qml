import QtQuick
import Vuruvizid.Design
import Vuruvizid.Shell

// The page of a route whose section has not brought its own page yet: the
// section's name and a neutral line, never the route's inner name.
Item {
    id: root

    required property RoutedPage page

    Column {
        anchors.centerIn: parent
        spacing: 12

        DSText {
            objectName: "comingSoonTitle"
            anchors.horizontalCenter: parent.horizontalCenter
            text: root.page.sectionTitle
            fontSize: 34
            fontWeight: DSFontWeight.Semibold
            colorRole: DSColor.Text100
        }
        DSText {
            objectName: "comingSoonLine"
            anchors.horizontalCenter: parent.horizontalCenter
            text: qsTr("Coming soon")
            fontSize: 14
            fontWeight: DSFontWeight.Regular
            colorRole: DSColor.Text50
        }
    }
}
