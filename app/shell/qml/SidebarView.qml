pragma ComponentBehavior: Bound

import QtQuick
import Vuruvizid.Design
import Vuruvizid.Shell

// The navigation column: a frosted rounded panel of 106 x 556 points pushed
// to the right edge of its column and moved by (+2, −28), one button per
// section, the buttons centred in the panel.
Item {
    id: root

    required property SidebarViewModel model

    Component.onCompleted: root.model.logItems()

    Item {
        id: panel
        objectName: "sidebarPanel"
        width: 106
        height: 556
        x: parent.width - width + 2
        y: (parent.height - height) / 2 - 28

        VisualEffectView {
            anchors.fill: parent
            material: VisualEffectMaterial.HudWindow
            blendingMode: VisualEffectMaterial.WithinWindow
            radius: 30
        }
        Rectangle {
            anchors.fill: parent
            radius: 30
            opacity: 0.02
            gradient: Gradient {
                GradientStop { position: 0; color: DSColor.paintColor(DSColor.SidebarSheenStart) }
                GradientStop { position: 1; color: DSColor.paintColor(DSColor.SidebarSheenEnd) }
            }
        }
        Rectangle {
            anchors.fill: parent
            radius: 30
            color: "transparent"
            border.width: 1
            border.color: Qt.rgba(1, 1, 1, 0.1)
        }

        Column {
            objectName: "sidebarButtons"
            anchors.centerIn: parent
            spacing: 20

            Repeater {
                model: root.model
                delegate: SidebarItem {
                    required title
                    required property string icon
                    required property bool selected
                    required property int index
                    objectName: "sidebarItem" + index
                    iconBaseName: icon
                    isSelected: selected
                    onActivated: root.model.selectIndex(index)
                }
            }
        }
    }
}
