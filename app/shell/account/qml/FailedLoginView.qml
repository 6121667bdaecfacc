import QtQuick
import Vuruvizid.Design

// The card shown when sign-in work lasted too long.
MainLoginView {
    id: root

    // Why it failed, when the page knows (no browser took the sign-in address).
    property string problem: ""

    signal retryRequested()
    signal cancelRequested()

    Column {
        anchors.fill: parent
        anchors.topMargin: 40

        Image {
            anchors.horizontalCenter: parent.horizontalCenter
            width: 80
            height: 80
            sourceSize.width: 160
            sourceSize.height: 160
            fillMode: Image.PreserveAspectFit
            source: Assets.image("Failed Avatar")
        }
        Item { width: 1; height: 6 }
        DSText {
            anchors.horizontalCenter: parent.horizontalCenter
            text: qsTr("My Account")
            fontWeight: DSFontWeight.Medium
            fontSize: 18
            colorRole: DSColor.Text90
        }
        Item { width: 1; height: 2 }
        DSText {
            anchors.horizontalCenter: parent.horizontalCenter
            text: qsTr("Something went wrong.")
            fontWeight: DSFontWeight.Medium
            fontSize: 13
            colorRole: DSColor.Warning
        }
        DSText {
            objectName: "failureProblem"
            anchors.horizontalCenter: parent.horizontalCenter
            visible: root.problem !== ""
            widthCap: 290
            lineLimit: 2
            horizontalAlignment: Text.AlignHCenter
            textFormat: Text.PlainText
            text: root.problem
            fontSize: 11
            colorRole: DSColor.Text60
        }
    }
    Row {
        anchors.horizontalCenter: parent.horizontalCenter
        anchors.bottom: parent.bottom
        anchors.bottomMargin: 36
        spacing: 14

        ActionButton {
            objectName: "cancelButton"
            title: qsTr("Cancel")
            style: ActionButtonStyle.Compact
            customMinWidth: 120
            customHeight: 40
            onClicked: root.cancelRequested()
        }
        ActionButton {
            objectName: "retryButton"
            title: qsTr("Retry")
            style: ActionButtonStyle.CompactShadow
            customMinWidth: 120
            customHeight: 40
            onClicked: root.retryRequested()
        }
    }
}
