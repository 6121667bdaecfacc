import QtQuick
import Vuruvizid.Design
import Vuruvizid.Security

// One of the section's confirmations: the texts of `kind`, the confirm button
// first, then the cancel button. Confirming runs the action, then closes.
AlertDialog {
    id: root

    // "quarantine", "delete", "disinfect", "restore" or "cancelScan"; "" shows nothing.
    property string kind: ""

    signal confirmed()
    signal cancelled()

    isPresented: kind !== ""
    title: kind === "" ? "" : SecurityConfirmation.title(kind)
    message: kind === "" ? "" : SecurityConfirmation.message(kind)
    primaryTitle: kind === "" ? "" : SecurityConfirmation.confirmTitle(kind)
    primaryRole: AlertButtonRole.Default
    secondaryTitle: kind === "" ? "" : SecurityConfirmation.cancelTitle(kind)
    secondaryRole: AlertButtonRole.Cancel
    onPrimaryTriggered: root.confirmed()
    onSecondaryTriggered: root.cancelled()
}
