import QtQuick
import Vuruvizid.Design

// A square check box with a rounded border, a gradient face and an optional
// label. The checked state belongs to the screen: a click asks for the flip
// through `toggled`, and the screen writes it back into `isOn`. Space and
// Enter ask for the flip as a click does.
Pressable {
    id: root

    property bool isOn: false
    property bool isEnabled: true
    property real size: 14
    // Built with the screen's own state in scope (it can read isOn there).
    property Component label: null
    property color borderColor: Qt.rgba(0, 0.97, 0.8, 1)
    // Pointer over the box while enabled; settable for previews.
    property bool isHovered: false
    // What a screen reader says the box selects (the row's file, "Select All").
    property string accessibleName: ""
    // False where a row around the box takes the pointer's click itself; the
    // keyboard and a screen reader still press the box.
    property bool takesPointer: true

    signal toggled(bool isOn)

    implicitWidth: row.implicitWidth
    implicitHeight: row.implicitHeight

    pressable: root.isEnabled
    focusRingRadius: 3
    onKeyboardPressed: root.toggled(!root.isOn)

    Accessible.role: Accessible.CheckBox
    Accessible.name: root.accessibleName
    Accessible.checkable: true
    Accessible.checked: root.isOn
    Accessible.focusable: true
    Accessible.onPressAction: if (root.isEnabled) root.toggled(!root.isOn)
    Accessible.onToggleAction: if (root.isEnabled) root.toggled(!root.isOn)

    Row {
        id: row
        spacing: root.label ? 8 : 0

        Item {
            id: box
            width: root.size
            height: root.size
            anchors.verticalCenter: parent.verticalCenter

            Rectangle {
                anchors.fill: parent
                radius: 3
                color: root.borderColor
                visible: root.isOn
            }
            Rectangle {
                anchors.fill: parent
                radius: 3
                visible: !root.isOn
                gradient: Gradient {
                    GradientStop { position: 0; color: root.isHovered ? DSColor.paintColor(DSColor.CheckboxFillTopHovered) : DSColor.paintColor(DSColor.CheckboxFillTop) }
                    GradientStop { position: 1; color: DSColor.paintColor(DSColor.CheckboxFillBottom) }
                }
            }
            Rectangle {
                anchors.fill: parent
                radius: 3
                color: "transparent"
                border.width: 1
                border.color: root.borderColor
                opacity: root.isEnabled ? 1 : 0.5
            }
            Image {
                anchors.centerIn: parent
                width: 8.4
                height: 7.99
                visible: root.isOn
                source: Assets.image("check-box-checkmark")
                sourceSize.width: Math.ceil(width * 2)
                sourceSize.height: Math.ceil(height * 2)
                fillMode: Image.PreserveAspectFit
            }
        }

        // Not a Loader: the screen's component may be bound to its file.
        BoundLoader {
            anchors.verticalCenter: parent.verticalCenter
            sourceComponent: root.label
            active: root.label !== null
        }
    }

    HoverHandler {
        enabled: root.isEnabled && root.takesPointer
        onHoveredChanged: root.isHovered = hovered && root.isEnabled
    }
    onIsEnabledChanged: if (!isEnabled) isHovered = false

    TapHandler {
        enabled: root.isEnabled && root.takesPointer
        onTapped: if (root.isEnabled) root.toggled(!root.isOn)
    }
}
