import QtQuick
import Vuruvizid.Design
import Vuruvizid.Dashboard

// Where the smart scan and fix stand: the title (with the percentage while
// fixing), an optional subtitle, and the fix's progress bar while it runs.
Item {
    id: root

    required property DashboardFixPresenter presenter

    height: 153

    Column {
        width: parent.width
        spacing: 14

        DSText {
            objectName: "fixHeaderTitle"
            widthCap: parent.width
            text: root.presenter.headerTitle
            fontSize: 25
            fontWeight: DSFontWeight.Regular
            gradient: DSColor.MgrText1
            alignment: Text.AlignHCenter
        }
        DSText {
            objectName: "fixHeaderSubtitle"
            visible: root.presenter.hasSubtitle
            anchors.horizontalCenter: parent.horizontalCenter
            text: root.presenter.headerSubtitle
            fontSize: 15
            fontWeight: DSFontWeight.Medium
            colorRole: DSColor.SubheaderDark
            targetLineHeight: 20
            // Drawn 4 points low inside its view, which the header lifts by 2.
            transform: Translate { y: 2 }
        }
        Item {
            visible: root.presenter.showsProgressBar
            width: parent.width
            height: 20 + 4
            NeonProgressBar {
                objectName: "fixProgressBar"
                anchors.bottom: parent.bottom
                anchors.horizontalCenter: parent.horizontalCenter
                width: Math.min(290, parent.width)
                progress: root.presenter.progress
            }
        }
    }
}
