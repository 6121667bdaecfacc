import QtQuick
import Vuruvizid.Design

// The "Select All" row above a review's groups: the box shows `isOn`, a
// click asks the owner through `toggle` with the new value, and the box
// follows once the owner has changed it.
Item {
    id: root

    property bool isOn: false

    signal toggle(bool isOn)

    implicitWidth: box.implicitWidth
    implicitHeight: 34

    DSCheckbox {
        id: box
        objectName: "selectAllBox"
        anchors.verticalCenter: parent.verticalCenter
        size: 14
        isEnabled: true
        isOn: root.isOn
        accessibleName: qsTr("Select All")
        onToggled: value => root.toggle(value)
        label: Component {
            DSText {
                leftPadding: 6
                textFormat: Text.PlainText
                text: qsTr("Select All")
                fontWeight: DSFontWeight.Regular
                fontSize: 14
                colorRole: DSColor.Text90
                lineLimit: 1
            }
        }
    }
}
