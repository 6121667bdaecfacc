import QtQuick
import Vuruvizid.Design
import Vuruvizid.DashboardCards

// One row of a card back as the row builder made it: a plain row, or a row
// with a back (the battery's readings) whose turning rules are
// SubstepFlipRowState's.
Item {
    id: root

    required property int index
    required property url iconSource
    required property string title
    required property string subtitleText
    required property int subtitleColorRole
    required property int status
    required property bool hasAction
    required property string actionText
    required property int actionColorRole
    required property bool isFlipRow
    required property bool isAccented
    required property real minHeight
    required property real backHeight
    required property string backStatusText
    required property int backStatusColorRole
    required property var backColumns
    required property DetailsPopoverVM details
    required property SubstepRowListModel listModel

    implicitHeight: root.isFlipRow && flipState.showingBack ? Math.max(backHeight, backContent.implicitHeight + 18)
                                                             : front.implicitHeight
    height: implicitHeight

    SubstepFlipRowState {
        id: flipState
    }

    SubstepRowFront {
        id: front
        anchors.left: parent.left
        anchors.right: parent.right
        height: implicitHeight
        visible: opacity > 0
        opacity: root.isFlipRow && flipState.showingBack ? 0 : 1
        Behavior on opacity { NumberAnimation { duration: 200 } }
        iconSource: root.iconSource
        title: root.title
        subtitleText: root.subtitleText
        subtitleColorRole: root.subtitleColorRole
        status: root.status
        hasAction: root.hasAction
        actionText: root.actionText
        actionColorRole: root.actionColorRole
        isAccented: root.isAccented
        minHeight: root.minHeight
        details: root.details
        handlesDetailsRequest: root.isFlipRow
        onTapped: root.isFlipRow ? flipState.frontTapped() : root.listModel.tap(root.index)
        onDetailsRequested: flipState.frontRequestedDetails()
    }

    Item {
        id: back
        anchors.fill: parent
        visible: opacity > 0
        opacity: root.isFlipRow && flipState.showingBack ? 1 : 0
        Behavior on opacity { NumberAnimation { duration: 200 } }

        RowPanel {
            anchors.fill: parent
        }
        MouseArea {
            anchors.fill: parent
            onClicked: flipState.rowClicked()
        }
        Column {
            id: backContent
            anchors.fill: parent
            anchors.leftMargin: 12
            anchors.rightMargin: 12
            anchors.topMargin: 8
            anchors.bottomMargin: 10
            spacing: 0

            Item {
                width: parent.width
                height: 24

                DSText {
                    anchors.left: parent.left
                    anchors.verticalCenter: parent.verticalCenter
                    text: root.backStatusText
                    textFormat: Text.PlainText
                    fontWeight: DSFontWeight.Semibold
                    fontSize: 13
                    targetLineHeight: 20
                    colorRole: root.backStatusColorRole
                }
                DSText {
                    id: detailsLink
                    objectName: "rowBackDetailsLink"
                    anchors.right: parent.right
                    anchors.verticalCenter: parent.verticalCenter
                    text: qsTr("Details")
                    textFormat: Text.PlainText
                    fontWeight: DSFontWeight.Medium
                    fontSize: 13
                    targetLineHeight: 20
                    colorRole: DSColor.Link

                    Rectangle {
                        y: detailsLink.baselineOffset + 2
                        width: detailsLink.contentWidth
                        height: 1
                        color: detailsLink.color
                    }
                    MouseArea {
                        anchors.fill: parent
                        anchors.margins: -4
                        cursorShape: Qt.PointingHandCursor
                        onClicked: flipState.detailsClicked()
                    }
                    DetailsPopoverView {
                        anchorItem: detailsLink
                        isPresented: flipState.showDetailsPopover
                        viewModel: root.details
                        popoverWidth: 290
                        popoverPadding: 20
                        showCloseButton: true
                        onDismissed: flipState.popoverDismissed()
                        onCloseClicked: flipState.popoverCloseButton()
                    }
                }
            }
            BatteryReadingsView {
                width: parent.width
                columns: root.backColumns
            }
        }
    }
}
