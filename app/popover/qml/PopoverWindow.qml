pragma ComponentBehavior: Bound

import QtQuick
import QtQuick.Window
import Vuruvizid.Design
import Vuruvizid.Popover

// The tray popover's window: frameless, 480 wide, as tall as its page. It
// closes when it loses the focus, like a menu, and on Escape.
Window {
    id: window
    objectName: "Popover"

    required property MenuPopover popover

    flags: Qt.Tool | Qt.FramelessWindowHint
    width: 480
    minimumWidth: 480
    height: content.implicitHeight
    color: DSColor.paintColor(DSColor.PopoverBackground)

    onActiveChanged: if (!active) hide()

    Shortcut {
        sequence: "Esc"
        onActivated: window.hide()
    }

    MenuPopoverView {
        id: content
        anchors.fill: parent
        popover: window.popover
    }
}
