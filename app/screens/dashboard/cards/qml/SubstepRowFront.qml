import QtQuick
import Vuruvizid.Design
import Vuruvizid.DashboardCards

// A plain sub-step row: icon, title and, on the right, the status text or an
// underlined action link. A good row without a link is accented (gradient
// border and a green glow). The click rules are SubstepRowState's; from the
// keyboard, Space or Return press the row's link where it has one, else the row.
Pressable {
    id: root

    property url iconSource
    property string title
    property string subtitleText
    property int subtitleColorRole: DSColor.Text80
    property int status: DashboardComponentStatus.NotAvailable
    property bool hasAction: false
    property string actionText
    property int actionColorRole: DSColor.Link
    property bool isAccented: false
    property real minHeight: 49
    property DetailsPopoverVM details: null
    // A row with a back turns over instead of opening the popover.
    property bool handlesDetailsRequest: false

    signal tapped()
    signal detailsRequested()

    implicitHeight: Math.max(minHeight, content.implicitHeight + 20)
    focusRingRadius: 8
    onKeyboardPressed: root.pressFromKeyboardOrReader()

    function pressFromKeyboardOrReader() {
        if (root.hasAction)
            rowState.clickLink()
        else
            rowState.clickRow()
    }

    Accessible.role: Accessible.ListItem
    Accessible.name: qsTr("%1, %2").arg(root.title).arg(root.hasAction ? root.actionText : root.subtitleText)
    Accessible.focusable: true
    Accessible.onPressAction: root.pressFromKeyboardOrReader()

    SubstepRowState {
        id: rowState
        status: root.status
        hasAction: root.hasAction
        hasDetails: root.details !== null
        handlesDetailsRequest: root.handlesDetailsRequest
        onTapped: root.tapped()
        onDetailsRequested: root.detailsRequested()
    }

    // The glow of an accented row, behind its panel.
    RectangularGlowEffect {
        anchors.fill: parent
        visible: root.isAccented
        glowRadius: 2
        spread: 0
        cornerRadius: 8 + glowRadius
        color: DSColor.withOpacity(DSColor.paintColor(DSColor.AccentGlow), 0.4)
    }
    RowPanel {
        anchors.fill: parent
    }
    GradientBorder {
        anchors.fill: parent
        anchors.margins: 0.5
        visible: root.isAccented
        radius: 8
        lineWidth: 1
        gradient: DSColor.accentBorder()
    }
    MouseArea {
        objectName: "substepRowArea"
        anchors.fill: parent
        onClicked: rowState.clickRow()
    }

    Row {
        id: content
        anchors.left: parent.left
        anchors.leftMargin: 10
        anchors.verticalCenter: parent.verticalCenter
        spacing: 8

        Image {
            anchors.verticalCenter: parent.verticalCenter
            width: 24
            height: 24
            sourceSize.width: 24
            sourceSize.height: 24
            source: root.iconSource
        }
        DSText {
            anchors.verticalCenter: parent.verticalCenter
            text: root.title
            textFormat: Text.PlainText
            fontWeight: DSFontWeight.Medium
            fontSize: 13
            targetLineHeight: 20
            colorRole: DSColor.Text80
            lineLimit: 1
        }
    }

    DSText {
        objectName: "substepRowSubtitle"
        anchors.right: parent.right
        anchors.rightMargin: 12
        anchors.verticalCenter: parent.verticalCenter
        visible: !root.hasAction
        text: root.subtitleText
        textFormat: Text.PlainText
        fontWeight: DSFontWeight.Medium
        fontSize: 13
        targetLineHeight: 20
        colorRole: root.subtitleColorRole
        lineLimit: 1
    }
    DSText {
        id: link
        objectName: "substepRowLink"
        anchors.right: parent.right
        anchors.rightMargin: 12
        anchors.verticalCenter: parent.verticalCenter
        visible: root.hasAction
        text: root.actionText
        textFormat: Text.PlainText
        fontWeight: DSFontWeight.Medium
        fontSize: 13
        targetLineHeight: 20
        colorRole: root.actionColorRole
        lineLimit: 1
        opacity: rowState.isHovered ? 1 : 0.8

        Rectangle {
            y: link.baselineOffset + 2
            width: link.contentWidth
            height: 1
            color: link.color
        }
        MouseArea {
            id: linkArea
            anchors.fill: parent
            anchors.margins: -4
            hoverEnabled: true
            cursorShape: Qt.PointingHandCursor
            onContainsMouseChanged: rowState.isHovered = linkArea.containsMouse
            onClicked: rowState.clickLink()
        }
        DetailsPopoverView {
            anchorItem: link
            isPresented: rowState.isPopoverOpen
            viewModel: root.details
            popoverWidth: 290
            popoverPadding: 20
            showCloseButton: true
            onDismissed: rowState.popoverClosed()
        }
    }
}
