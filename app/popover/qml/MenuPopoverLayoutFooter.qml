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
        id: logo
        objectName: "footerLogo"
        anchors.left: parent.left
        anchors.verticalCenter: parent.verticalCenter
        // The logo is a wordmark: at most 32 high, as wide as it reads.
        width: 120
        height: 24
        sourceSize.width: 240
        sourceSize.height: 48
        fillMode: Image.PreserveAspectFit
        source: Assets.image("menu_popover_footer_logo")
        TapHandler { onTapped: root.popover.openMainWindow() }
        HoverHandler { cursorShape: Qt.PointingHandCursor }
        KeyboardPress.onActivated: root.popover.openMainWindow()
        Accessible.role: Accessible.Button
        Accessible.name: qsTr("Open Vuruvizid")
        Accessible.focusable: true
        Accessible.onPressAction: root.popover.openMainWindow()
        FocusRing { control: logo; cornerRadius: 4 }
    }
}
