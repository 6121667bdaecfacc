import QtQuick
import Vuruvizid.Design
import Vuruvizid.Dashboard

// A result card's face: heading and verdict in a block of fixed height (so
// the icons of all cards stay level), the area's icon, and the figure with
// its line.
Column {
    id: root

    property string title
    property string statusText
    property int statusColor: DSColor.Positive
    property string iconName
    // The headline figure, or undefined.
    property var statValue: undefined
    // A DashboardCardSubtitle from the card, or undefined.
    property var statSubtitle: undefined

    spacing: 0

    Item {
        width: root.width
        height: 95
        Column {
            anchors.horizontalCenter: parent.horizontalCenter
            spacing: 0
            DashboardCardTitle {
                anchors.horizontalCenter: parent.horizontalCenter
                text: root.title
                bottomPadding: 20
            }
            DashboardCardHealthStatusText {
                anchors.horizontalCenter: parent.horizontalCenter
                text: root.statusText
                colorRole: root.statusColor
            }
        }
    }
    Image {
        anchors.horizontalCenter: parent.horizontalCenter
        width: 124
        height: 124
        source: root.iconName === "" ? "" : Assets.image(root.iconName)
        sourceSize.width: 124
        sourceSize.height: 124
    }
    Column {
        anchors.horizontalCenter: parent.horizontalCenter
        topPadding: 14
        spacing: 4
        DSText {
            anchors.horizontalCenter: parent.horizontalCenter
            visible: root.statValue !== undefined
            text: root.statValue === undefined ? "" : root.statValue
            textFormat: Text.PlainText
            fontSize: 24
            fontWeight: DSFontWeight.Semibold
            colorRole: DSColor.Text100
        }
        Row {
            anchors.horizontalCenter: parent.horizontalCenter
            DSText {
                text: root.statSubtitle ? root.statSubtitle.before : ""
                textFormat: Text.PlainText
                fontSize: 13
                colorRole: DSColor.Subheader
            }
            DSText {
                text: root.statSubtitle ? root.statSubtitle.highlighted : ""
                textFormat: Text.PlainText
                fontSize: 13
                colorRole: root.statSubtitle ? root.statSubtitle.highlightedRole : undefined
            }
            DSText {
                text: root.statSubtitle ? root.statSubtitle.after : ""
                textFormat: Text.PlainText
                fontSize: 13
                colorRole: DSColor.Subheader
            }
        }
    }
}
