import QtQuick
import QtQuick.Controls.Basic
import Vuruvizid.Design

// A popover that explains a finding, hanging below its anchor with an arrow on
// its top edge. Whether it shows is the caller's: it follows `isPresented`, and
// reports a dismissal (a click outside, or the close button) through
// `dismissed`, which the caller answers by clearing its flag. The close button
// then also reports `closeClicked`, after the dismissal.
Popup {
    id: root

    property Item anchorItem: parent
    property bool isPresented: false
    property DetailsPopoverVM viewModel: null
    property real popoverWidth: 290
    property real popoverPadding: 20
    property bool showCloseButton: true
    property int colorScheme: DSColor.Dark

    signal dismissed()
    signal closeClicked()

    readonly property real arrowHeight: 8

    parent: anchorItem
    x: anchorItem ? (anchorItem.width - width) / 2 : 0
    y: anchorItem ? anchorItem.height + 2 : 0
    topPadding: arrowHeight
    leftPadding: 0
    rightPadding: 0
    bottomPadding: 0
    modal: false
    focus: true
    closePolicy: Popup.CloseOnEscape | Popup.CloseOnPressOutsideParent

    onIsPresentedChanged: isPresented ? open() : close()
    Component.onCompleted: if (isPresented) open()
    onClosed: if (isPresented) dismissed()

    background: Item {
        // The arrow: a square turned on its corner, half hidden under the panel.
        Rectangle {
            width: 12
            height: 12
            rotation: 45
            y: root.arrowHeight - height / 2 + 1
            // Points at the anchor's centre even when the popover is moved sideways.
            x: Math.max(12, Math.min(parent.width - width - 12,
                                     (root.anchorItem ? root.anchorItem.width / 2 : parent.width / 2) - root.x - width / 2))
            color: Qt.rgba(0.165, 0.176, 0.184, 1)
            border.color: Qt.rgba(1, 1, 1, 0.12)
            antialiasing: true
        }
        VisualEffectView {
            anchors.fill: parent
            anchors.topMargin: root.arrowHeight
            material: VisualEffectMaterial.Popover
            radius: 10
        }
        ContinuousRectangle {
            anchors.fill: parent
            anchors.topMargin: root.arrowHeight
            radius: 10
            color: "transparent"
            borderColor: Qt.rgba(1, 1, 1, 0.12)
        }
    }

    contentItem: DetailsPopoverBody {
        viewModel: root.viewModel
        popoverWidth: root.popoverWidth
        popoverPadding: root.popoverPadding
        showCloseButton: root.showCloseButton
        colorScheme: root.colorScheme
        onCloseClicked: {
            root.dismissed()
            root.closeClicked()
        }
    }
}
