pragma ComponentBehavior: Bound

import QtQuick
import Vuruvizid.Design
import Vuruvizid.Security

// The list header's bulk-action button: "Take Action (n)" with a menu of the
// page's actions; a spinning ring and "Processing..." while work runs. From
// the keyboard: Space or Return open the menu, Tab walks its entries, Escape
// closes it.
Pressable {
    id: root

    // {id, title, isEnabled} per entry, in menu order.
    property var actions: []
    property int selectedCount: 0
    property bool isProcessing: false
    property bool isEnabled: true
    property bool isExpanded: false

    signal actionChosen(string actionId)

    implicitWidth: Math.max(180, face.implicitWidth)
    implicitHeight: 50
    z: 1000
    pressable: look.isActionable
    focusRingRadius: 16
    onKeyboardPressed: root.isExpanded = !root.isExpanded
    Keys.onEscapePressed: event => {
        event.accepted = root.isExpanded
        root.isExpanded = false
    }

    Accessible.role: Accessible.ButtonMenu
    Accessible.name: look.labelText
    Accessible.focusable: true
    Accessible.onPressAction: if (look.isActionable) root.isExpanded = !root.isExpanded

    SecurityActionDropdownLook {
        id: look
        selectedCount: root.selectedCount
        isProcessing: root.isProcessing
        isEnabled: root.isEnabled
        isHovered: hover.hovered
        // The look ignores a press while nothing can be done; its
        // actionable flag shares the inputs' change signal, so reading it
        // here made every press a binding loop.
        isPressed: tap.pressed
    }

    Rectangle {
        objectName: "dropdownGlow"
        anchors.fill: parent
        anchors.margins: -4
        radius: 20
        color: DSColor.paintColor(DSColor.AccentGlow)
        opacity: look.glowOpacity
    }
    Rectangle {
        anchors.fill: parent
        anchors.topMargin: look.shadowOffset
        anchors.bottomMargin: -look.shadowOffset
        radius: 18
        color: Qt.rgba(0, 0, 0, look.shadowOpacity)
    }
    Rectangle {
        id: face
        objectName: "dropdownFace"
        anchors.fill: parent
        implicitWidth: content.implicitWidth + content.leftPadding + content.rightPadding
        radius: 16
        color: Qt.rgba(0, 10 / 255, 8 / 255, 0.55)
        border.width: 1
        border.color: look.borderColor
        opacity: look.opacity

        Row {
            id: content
            anchors.verticalCenter: parent.verticalCenter
            leftPadding: root.isProcessing ? 10 : 20
            rightPadding: root.isProcessing ? 10 : 6
            spacing: root.isProcessing ? 16 : 4

            GradientProgressRing {
                visible: root.isProcessing
                width: 24
                height: 24
                anchors.verticalCenter: parent.verticalCenter
                progress: 0.5
                ringStyle: GradientProgressRingPresets.style(24, 3)
                theme: GradientProgressRingPresets.standardTheme
                spin: root.isProcessing
                spinPeriod: 1
            }
            DSText {
                objectName: "dropdownLabel"
                anchors.verticalCenter: parent.verticalCenter
                text: look.labelText
                textFormat: Text.PlainText
                fontSize: 14
                fontWeight: DSFontWeight.Regular
                colorRole: DSColor.Positive
                targetLineHeight: 30
            }
            Item {
                visible: !root.isProcessing
                width: 36
                height: 36
                anchors.verticalCenter: parent.verticalCenter
                Image {
                    anchors.centerIn: parent
                    width: 16
                    height: 16
                    sourceSize.width: 16
                    sourceSize.height: 16
                    source: "assets/security_details_header_arrow.svg"
                    rotation: root.isExpanded ? 180 : 0
                }
            }
        }
    }
    HoverHandler { id: hover }
    TapHandler {
        id: tap
        onTapped: if (look.isActionable) root.isExpanded = !root.isExpanded
    }

    Rectangle {
        objectName: "dropdownMenu"
        visible: root.isExpanded
        anchors.right: parent.right
        y: 56
        width: 150
        height: menuColumn.implicitHeight + 20
        radius: 6
        color: DSColor.paintColor(DSColor.MenuBackground)
        border.color: DSColor.white10

        Column {
            id: menuColumn
            x: 6
            y: 10
            width: parent.width - 12
            spacing: 4

            Repeater {
                model: root.actions
                delegate: Rectangle {
                    id: entry
                    required property var modelData
                    width: menuColumn.width
                    height: 30
                    radius: 4
                    color: entryHover.hovered || activeFocus ? DSColor.white10 : "transparent"
                    Accessible.role: Accessible.MenuItem
                    Accessible.name: entry.modelData.title
                    Accessible.focusable: true
                    Accessible.onPressAction: entry.choose()
                    KeyboardPress.onActivated: entry.choose()
                    Keys.onEscapePressed: root.isExpanded = false
                    function choose() {
                        root.isExpanded = false
                        root.actionChosen(entry.modelData.id)
                    }
                    DSText {
                        x: 14
                        anchors.verticalCenter: parent.verticalCenter
                        text: entry.modelData.title
                        textFormat: Text.PlainText
                        fontSize: 13
                        fontWeight: DSFontWeight.Regular
                        colorRole: entryHover.hovered ? DSColor.Positive : DSColor.Text90
                        targetLineHeight: 30
                    }
                    HoverHandler { id: entryHover }
                    TapHandler { onTapped: entry.choose() }
                }
            }
        }
    }
}
