import QtQuick
import QtQuick.Controls.Basic
import Vuruvizid.Design

// A two-button alert shown while `isPresented` is true. Choosing a button
// reports it and `dismissed`, which the caller answers by clearing its flag.
// Without a secondary title the second button is "Cancel" with no action.
// Its frosted card blurs the window's backdrop (`Backdrop.item` on the window).
// From the keyboard: the primary button holds the focus when the alert opens
// (Return presses it), Tab moves to the other, Escape chooses the second.
Dialog {
    id: root

    property bool isPresented: false
    property string message
    // The message's colour role; undefined keeps the alert's plain text colour.
    property var messageColorRole: undefined
    property string primaryTitle: qsTr("OK")
    property int primaryRole: AlertButtonRole.Default
    // Empty: the platform's own cancel button.
    property string secondaryTitle: ""
    property int secondaryRole: AlertButtonRole.Cancel

    signal primaryTriggered()
    signal secondaryTriggered()
    signal dismissed()

    modal: true
    dim: true
    focus: true
    closePolicy: Popup.CloseOnEscape
    anchors.centerIn: parent
    width: 300
    padding: 20
    topPadding: 20

    onIsPresentedChanged: isPresented ? open() : close()
    Component.onCompleted: if (isPresented) open()
    // Closed by Escape while still presented: that is the second button's choice.
    onClosed: if (isPresented) choose(false)

    // Whichever control opened the alert, by a key or a click, has the
    // focus back once it closes.
    OpenerFocus {
        popup: root
    }

    function choose(primary: bool) {
        dismissed()
        if (primary)
            primaryTriggered()
        else
            secondaryTriggered()
    }

    background: Item {
        VisualEffectView {
            objectName: "alertMaterial"
            anchors.fill: parent
            material: VisualEffectMaterial.Popover
            radius: 12
        }
        ContinuousRectangle {
            anchors.fill: parent
            radius: 12
            color: "transparent"
            borderColor: Qt.rgba(1, 1, 1, 0.12)
        }
    }

    header: null
    contentItem: Column {
        spacing: 12

        DSText {
            objectName: "alertTitle"
            widthCap: parent.width
            text: root.title
            textFormat: Text.PlainText
            fontSize: 13
            fontWeight: DSFontWeight.Bold
            colorRole: DSColor.Text100
            alignment: Text.AlignHCenter
        }
        DSText {
            objectName: "alertMessage"
            widthCap: parent.width
            text: root.message
            textFormat: Text.PlainText
            fontSize: 11
            fontWeight: DSFontWeight.Regular
            colorRole: root.messageColorRole
            alignment: Text.AlignHCenter
        }
        Column {
            width: parent.width
            spacing: 8
            AlertButton {
                objectName: "alertPrimaryButton"
                focus: true
                width: parent.width
                title: root.primaryTitle
                role: root.primaryRole
                isPrimary: true
                onTriggered: root.choose(true)
            }
            AlertButton {
                objectName: "alertSecondaryButton"
                width: parent.width
                title: root.secondaryTitle
                role: root.secondaryRole
                isPrimary: false
                onTriggered: root.choose(false)
            }
        }
    }
}
