import QtQuick
import Vuruvizid.Design

// The signed-out card: sign up, or sign in with an existing account.
MainLoginView {
    id: root

    signal signInRequested()
    signal signUpRequested()

    Column {
        anchors.centerIn: parent
        anchors.verticalCenterOffset: 8

        Image {
            anchors.horizontalCenter: parent.horizontalCenter
            width: 80
            height: 80
            sourceSize.width: 160
            sourceSize.height: 160
            fillMode: Image.PreserveAspectFit
            source: Assets.image("Loader Avatar")
        }
        Item { width: 1; height: 8 }
        DSText {
            anchors.horizontalCenter: parent.horizontalCenter
            text: qsTr("My Account")
            fontWeight: DSFontWeight.Medium
            fontSize: 18
            colorRole: DSColor.Text90
        }
        Item { width: 1; height: 20 }
        ActionButton {
            objectName: "signUpButton"
            anchors.horizontalCenter: parent.horizontalCenter
            title: qsTr("Sign Up")
            style: ActionButtonStyle.NormalShadow
            customMinWidth: 180
            customHeight: 40
            onClicked: root.signUpRequested()
        }
        Item { width: 1; height: 20 }
        Item {
            width: 290
            height: signInRow.implicitHeight

            DSText {
                anchors.left: parent.left
                anchors.verticalCenter: parent.verticalCenter
                text: qsTr("Already have an account?")
                fontSize: 13
                colorRole: DSColor.Text80
            }
            TextButton {
                id: signInRow
                objectName: "signInButton"
                anchors.right: parent.right
                anchors.verticalCenter: parent.verticalCenter
                accessibleName: qsTr("Sign in")
                onClicked: root.signInRequested()

                Row {
                    spacing: 10
                    DSText {
                        anchors.verticalCenter: parent.verticalCenter
                        text: qsTr("Sign in")
                        fontSize: 13
                        colorRole: DSColor.Link
                    }
                    Image {
                        anchors.verticalCenter: parent.verticalCenter
                        width: 16
                        height: 16
                        sourceSize.width: 32
                        sourceSize.height: 32
                        source: Assets.image("Sign In")
                    }
                }
            }
        }
    }
}
