import QtQuick
import Vuruvizid.Design

// One icon button of a row's action panel: its hover icon, a turning spinner
// while its action runs, disabled while another action of the row runs, and
// a tooltip naming the action after the pointer rests half a second. The
// keyboard presses it with Space or Return; a screen reader knows it by the
// tooltip's title.
Pressable {
    id: root

    property string normalIcon
    property string hoverIcon
    property string tooltipTitle
    property bool isProcessing: false
    property bool isOtherProcessing: false
    property bool showTooltip: false

    signal clicked()

    width: 32
    height: 32
    enabled: !isOtherProcessing
    pressable: !isOtherProcessing
    focusRingRadius: 16
    onKeyboardPressed: if (!root.isProcessing) root.clicked()

    Accessible.role: Accessible.Button
    Accessible.name: root.tooltipTitle
    Accessible.focusable: true
    Accessible.onPressAction: if (!root.isProcessing) root.clicked()

    Rectangle {
        anchors.fill: parent
        radius: 16
        color: hover.hovered && !root.isOtherProcessing ? DSColor.shade40 : "transparent"
    }
    Image {
        id: icon
        anchors.fill: parent
        sourceSize.width: 32
        sourceSize.height: 32
        fillMode: Image.PreserveAspectFit
        source: "assets/" + (root.isProcessing ? "security_threat_row_spinner"
                                               : hover.hovered ? root.hoverIcon : root.normalIcon) + ".svg"
    }
    // The spinner turns while the row's action runs, and only while it shows.
    SteppedSpin {
        target: icon
        spinning: root.isProcessing
        period: 1
    }
    HoverHandler {
        id: hover
        onHoveredChanged: {
            if (!hovered || root.isOtherProcessing) {
                root.showTooltip = false
                return
            }
            tooltipCheck.restart()
        }
    }
    Timer {
        id: tooltipCheck
        interval: 500
        onTriggered: root.showTooltip = hover.hovered
    }
    TapHandler {
        onTapped: if (!root.isProcessing) root.clicked()
    }
    DSToolTip {
        visible: root.showTooltip
        y: root.height + 6
        text: root.tooltipTitle
    }
}
