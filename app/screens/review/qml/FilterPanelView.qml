import QtQuick
import Vuruvizid.Review

// The row of filter chips of a review: one chip per entry of the panel's
// model, in order, the active one marked; a tap goes to the model's owner.
Item {
    id: root

    required property FilterPanelModel model

    implicitHeight: 34

    Row {
        spacing: 10
        Repeater {
            model: root.model
            delegate: FilterPanelButton {
                required property string chipId
                required property string text
                required property string icon
                required property string iconActive
                required property string iconClean
                required property bool isClean
                required property bool isActive
                objectName: "filterChip_" + chipId
                onTapped: root.model.tap(chipId) // qmllint disable unqualified
            }
        }
    }
}
