import QtQuick
import Vuruvizid.Design

// The inside of the details popover: the finding's details (or a line saying
// there are none) and the close button at the top trailing corner.
Item {
    id: root

    property DetailsPopoverVM viewModel: null
    property real popoverWidth: 290
    property real popoverPadding: 20
    property bool showCloseButton: true
    property int colorScheme: DSColor.Dark

    signal closeClicked()

    implicitWidth: root.viewModel ? root.popoverWidth : Math.max(root.popoverWidth, empty.implicitWidth)
    implicitHeight: root.viewModel ? details.implicitHeight + 2 * root.popoverPadding : empty.implicitHeight

    DetailsPopoverContentView {
        id: details
        visible: root.viewModel !== null
        x: root.popoverPadding
        y: root.popoverPadding
        width: root.popoverWidth - 2 * root.popoverPadding
        viewModel: root.viewModel
        colorScheme: root.colorScheme
    }

    Column {
        id: empty
        visible: root.viewModel === null
        padding: 16
        spacing: 12
        DSText {
            text: qsTr("No details available")
            fontSize: 14
            fontWeight: DSFontWeight.Medium
            colorRole: DSColor.Text80
            targetLineHeight: 22
        }
    }

    Item {
        visible: root.showCloseButton
        anchors.top: parent.top
        anchors.right: parent.right
        width: 12 + 16
        height: 12 + 16

        Image {
            anchors.centerIn: parent
            width: 12
            height: 12
            source: Assets.image("popover_close")
            sourceSize.width: 24
            sourceSize.height: 24
        }
        TapHandler {
            onTapped: root.closeClicked()
        }
    }
}
