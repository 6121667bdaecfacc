import QtQuick
import QtQuick.Window
import Vuruvizid.Design

// The menu-bar popover's window: frameless, at least 480 wide. Its content
// belongs to the popover's own area; until then it offers the main window's
// four sections.
Window {
    id: popover
    objectName: "Popover"

    required property QtObject shell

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
                model: popover.shell.sidebar.items
                delegate: ActionButton {
                    required property var modelData
                    required property int index
                    title: modelData.title
                    style: ActionButtonStyle.Normal
                    customMinWidth: 100
                    customHeight: 40
                    onClicked: popover.shell.navigateFromPopover(index)
                }
            }
        }
    }
}
