import QtQuick
import Vuruvizid.Design
import Vuruvizid.Performance

// The small disk card: icon, "Disk Health" and the status line; when the last
// scan read a SMART verdict other than verified, a click shows the warning on
// its back.
FlipCard {
    id: root
    objectName: "diskHealthCard"

    required property PerformanceViewModel viewModel

    hasBack: root.viewModel.diskHealthBackStatusTitle.length > 0 && root.viewModel.diskHealthBackStatusText.length > 0
    title: qsTr("Disk Health")
    statusText: root.viewModel.diskHealthStatusText

    front: Row {
        x: 22
        y: 40
        spacing: 20
        IconBadge {
            iconName: root.viewModel.diskHealthStatusIconName
        }
        Column {
            anchors.verticalCenter: parent.verticalCenter
            DSText {
                text: root.title
                fontSize: 14
                fontWeight: DSFontWeight.Regular
                colorRole: DSColor.Text90
                bottomPadding: 6
            }
            DSText {
                objectName: "diskHealthStatus"
                text: root.viewModel.diskHealthStatusText
                fontSize: 13
                fontWeight: DSFontWeight.Regular
                colorRole: root.hasBack ? DSColor.Critical
                         : root.viewModel.diskHealthIsScanned ? DSColor.Positive : DSColor.Subheader
            }
        }
    }
    back: Column {
        x: 22
        y: 16
        width: root.width - 44
        spacing: 8
        DSText {
            width: parent.width
            text: root.viewModel.diskHealthBackStatusTitle
            fontSize: 13
            fontWeight: DSFontWeight.Bold
            colorRole: DSColor.Critical
        }
        DSText {
            width: parent.width
            text: root.viewModel.diskHealthBackStatusText
            fontSize: 12
            fontWeight: DSFontWeight.Regular
            colorRole: DSColor.Text80
        }
    }
}
