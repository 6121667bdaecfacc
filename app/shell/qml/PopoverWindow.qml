pragma ComponentBehavior: Bound

import QtQuick
import QtQuick.Window
import Vuruvizid.Design
import Vuruvizid.Shell

// The menu-bar popover's window: frameless, at least 480 wide. Its content
// belongs to the popover's own area; until then it offers the main window's
// four sections.
Window {
    id: popover
    objectName: "Popover"

    required property Vuruvizid shell

    flags: Qt.Tool | Qt.FramelessWindowHint
    width: 480
    minimumWidth: 480
    height: 320
    color: "#0A1C24"

    onActiveChanged: if (!active) hide()

    Column {
        anchors.centerIn: parent
        spacing: 16
        DSText {
            anchors.horizontalCenter: parent.horizontalCenter
            text: "Vuruvizid"
            fontSize: 20
            fontWeight: DSFontWeight.Semibold
            colorRole: DSColor.Text100
        }
        Row {
            spacing: 10
            Repeater {
                model: popover.shell.sidebar
                delegate: ActionButton {
                    required title
                    required property int index
                    style: ActionButtonStyle.Normal
                    customMinWidth: 100
                    customHeight: 40
                    onClicked: popover.shell.navigateFromPopover(index)
                }
            }
        }
    }
}
