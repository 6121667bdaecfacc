pragma ComponentBehavior: Bound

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
            // The roles arrive on a wrapper: declared again on the chip itself,
            // they would shadow the chip's own properties and leave it blank.
            delegate: Item {
                id: slot
                required property string chipId
                required property string text
                required property string icon
                required property string iconActive
                required property string iconClean
                required property bool isClean
                required property bool isActive
                width: chip.implicitWidth
                height: chip.implicitHeight
                FilterPanelButton {
                    id: chip
                    anchors.fill: parent
                    objectName: "filterChip_" + slot.chipId
                    text: slot.text
                    icon: slot.icon
                    iconActive: slot.iconActive
                    iconClean: slot.iconClean
                    isClean: slot.isClean
                    isActive: slot.isActive
                    onTapped: root.model.tap(slot.chipId)
                }
            }
        }
    }
}
