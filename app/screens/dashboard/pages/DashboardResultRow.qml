import QtQuick
import Vuruvizid.Design

// One area's result as a plain row: its name and how its step ended.
Rectangle {
    id: root

    property string area
    property string outcome

    objectName: "dashboardResultRow"
    width: 420
    height: 44
    radius: 10
    color: DSColor.shade40

    DSText {
        anchors.left: parent.left
        anchors.leftMargin: 18
        anchors.verticalCenter: parent.verticalCenter
        text: root.area
        fontSize: 15
        fontWeight: DSFontWeight.Semibold
        colorRole: DSColor.Text90
    }
    DSText {
        anchors.right: parent.right
        anchors.rightMargin: 18
        anchors.verticalCenter: parent.verticalCenter
        text: root.outcome
        fontSize: 14
        fontWeight: DSFontWeight.Medium
        colorRole: DSColor.Positive
    }
}
