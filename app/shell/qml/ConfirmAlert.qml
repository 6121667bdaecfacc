import QtQuick
import Vuruvizid.Design
import Vuruvizid.Shell

// The leave guard's question: "Confirm", the guard's message in the critical
// colour, "Leave" (destructive) and "Stay".
Item {
    id: root

    required property DSMainWindowWrapper navigation

    AlertDialog {
        objectName: "confirmAlert"
        title: qsTr("Confirm")
        message: root.navigation.confirmDialogMessage
        messageColorRole: DSColor.Critical
        isPresented: true
        primaryTitle: qsTr("Leave")
        primaryRole: AlertButtonRole.Destructive
        secondaryTitle: qsTr("Stay")
        secondaryRole: AlertButtonRole.Cancel
        onPrimaryTriggered: root.navigation.leave()
        onSecondaryTriggered: root.navigation.cancelLeave()
    }
}
