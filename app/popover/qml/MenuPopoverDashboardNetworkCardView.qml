import QtQuick
import Vuruvizid.Design
import Vuruvizid.Popover

// "Network": the default route's interface and its throughput; ignores the pointer.
MenuPopoverDashboardCardContainer {
    id: root

    property string interfaceName
    property string rateText: "…"

    cardHeight: 70
    allowHover: false

    Image {
        id: icon
        width: 42
        height: 42
        anchors.verticalCenter: parent.verticalCenter
        source: PopoverAssets.image("menu_popover_dashboard_card_internet")
        fillMode: Image.PreserveAspectFit
    }
    Column {
        anchors.left: icon.right
        anchors.leftMargin: 16
        anchors.verticalCenter: parent.verticalCenter
        DSText { text: qsTr("Network"); fontSize: 13; fontWeight: DSFontWeight.Semibold; colorRole: DSColor.Text90; lineLimit: 1 }
        DSText {
            visible: root.interfaceName.length > 0
            text: root.interfaceName
            textFormat: Text.PlainText
            fontSize: 11
            fontWeight: DSFontWeight.Regular
            colorRole: DSColor.Text70
            lineLimit: 1
        }
    }
    // The rate changes about every second.
    RedrawBoundary {
        anchors.right: parent.right
        anchors.verticalCenter: parent.verticalCenter
        Row {
            spacing: 2
            DSText { text: root.rateText; fontSize: 13; fontWeight: DSFontWeight.Semibold; colorRole: DSColor.Positive; lineLimit: 1 }
            DSText { text: qsTr("Kb/sec"); fontSize: 13; fontWeight: DSFontWeight.Light; colorRole: DSColor.Positive; lineLimit: 1 }
        }
    }
}
