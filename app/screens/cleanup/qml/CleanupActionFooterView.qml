import QtQuick
import Vuruvizid.Design

// The call-to-action button. While a scan or a clean runs it shows its
// disabled look and takes no presses.
Item {
    id: footer

    property string title
    signal pressed()

    implicitWidth: button.implicitWidth
    implicitHeight: button.implicitHeight
    visible: footer.title.length > 0

    ActionButton {
        id: button
        objectName: "cleanupCallToAction"
        title: footer.title
        buttonState: footer.enabled ? ActionButtonState.Normal : ActionButtonState.Disabled
        style: ActionButtonStyle.Normal
        onClicked: footer.pressed()
    }
}
