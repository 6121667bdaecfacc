import QtQuick
import Vuruvizid.Design

// The navigation column: a frosted rounded panel of 106 x 556 points pushed
// to the right edge of its column, one button per section.
Item {
    id: root

    property QtObject model

    Component.onCompleted: if (model) model.logItems()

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
                GradientStop { position: 0; color: DSColor.hexWithOpacity("#63C07F", 0.4) }
                GradientStop { position: 1; color: "#00BADB" }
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
            anchors.horizontalCenter: parent.horizontalCenter
            anchors.top: parent.top
            anchors.topMargin: 16
            spacing: 20

            Repeater {
                model: root.model ? root.model.items : []
                delegate: SidebarItem {
                    required property var modelData
                    required property int index
                    title: modelData.title
                    iconBaseName: modelData.icon
                    isSelected: modelData.selected
                    onActivated: root.model.selectIndex(index)
                }
            }
        }
    }
}
