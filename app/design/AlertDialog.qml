import QtQuick
import QtQuick.Controls.Basic
import Vuruvizid.Design

// A two-button alert shown while `isPresented` is true. Choosing a button
// reports it and `dismissed`, which the caller answers by clearing its flag.
// Without a secondary title the second button is "Cancel" with no action.
Dialog {
    id: root

    property bool isPresented: false
    property string message
    property string primaryTitle: qsTr("OK")
    // "default", "cancel" or "destructive", as the platform's button roles.
    property string primaryRole: "default"
    // Empty: the platform's own cancel button.
    property string secondaryTitle: ""
    property string secondaryRole: "cancel"

    signal primaryTriggered()
    signal secondaryTriggered()
    signal dismissed()

    readonly property string shownSecondaryTitle: secondaryTitle.length > 0 ? secondaryTitle : qsTr("Cancel")

    modal: true
    dim: true
    closePolicy: Popup.NoAutoClose
    anchors.centerIn: parent
    width: 300
    padding: 20
    topPadding: 20

    onIsPresentedChanged: isPresented ? open() : close()
    Component.onCompleted: if (isPresented) open()

    function choose(primary) {
        if (primary) {
            dismissed()
            primaryTriggered()
        } else {
            dismissed()
            secondaryTriggered()
        }
    }


    background: Item {
        VisualEffectView {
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

        Text {
            width: parent.width
            text: root.title
            font: DSFont.font(13, DSFontWeight.Bold)
            color: "white"
            wrapMode: Text.Wrap
            horizontalAlignment: Text.AlignHCenter
        }
        Text {
            width: parent.width
            text: root.message
            font: DSFont.font(11, DSFontWeight.Regular)
            color: Qt.rgba(1, 1, 1, 0.85)
            wrapMode: Text.Wrap
            horizontalAlignment: Text.AlignHCenter
        }
        Column {
            width: parent.width
            spacing: 8
            AlertButton {
                width: parent.width
                title: root.primaryTitle
                prominent: root.primaryRole !== "cancel"
                destructive: root.primaryRole === "destructive"
                onTriggered: root.choose(true)
            }
            AlertButton {
                width: parent.width
                title: root.shownSecondaryTitle
                prominent: false
                destructive: root.secondaryTitle.length > 0 && root.secondaryRole === "destructive"
                onTriggered: root.choose(false)
            }
        }
    }
}
