import QtQuick
import Vuruvizid.Design
import Vuruvizid.Popover

// "CPU Load" with its figure, shown unchanged.
MenuPopoverDashboardCardContainer {
    id: root

    property int percent: 0

    cardHeight: 70

    Image {
        id: icon
        width: 42
        height: 42
        anchors.verticalCenter: parent.verticalCenter
        source: PopoverAssets.image("menu_popover_dashboard_card_cpu")
        fillMode: Image.Pad
    }
    DSText {
        anchors.left: icon.right
        anchors.leftMargin: 16
        anchors.verticalCenter: parent.verticalCenter
        text: qsTr("CPU Load")
        fontSize: 13
        fontWeight: DSFontWeight.Semibold
        colorRole: DSColor.Text90
        lineLimit: 1
    }
    // The figure changes about every second.
    RedrawBoundary {
        anchors.right: parent.right
        anchors.verticalCenter: parent.verticalCenter
        Row {
            spacing: 2
            DSText { text: String(root.percent); fontSize: 13; fontWeight: DSFontWeight.Semibold; colorRole: DSColor.Positive; lineLimit: 1 }
            DSText { text: "%"; fontSize: 13; fontWeight: DSFontWeight.Light; colorRole: DSColor.Positive; lineLimit: 1 }
        }
    }
}
