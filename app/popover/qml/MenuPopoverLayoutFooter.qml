import QtQuick
import Vuruvizid.Design
import Vuruvizid.Popover

// The footer of every page: the logo brings the main window forward and
// closes the popover.
Item {
    id: root

    required property MenuPopover popover

    implicitHeight: 72

    Image {
        anchors.left: parent.left
        anchors.verticalCenter: parent.verticalCenter
        width: 32
        height: 32
        sourceSize.width: 64
        sourceSize.height: 64
        fillMode: Image.PreserveAspectFit
        source: Assets.image("menu_popover_footer_logo")
        TapHandler { onTapped: root.popover.openMainWindow() }
        HoverHandler { cursorShape: Qt.PointingHandCursor }
    }
}
