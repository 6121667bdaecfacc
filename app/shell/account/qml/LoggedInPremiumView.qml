import QtQuick
import Vuruvizid.Design

// The signed-in card: who is signed in, the account portal and "Sign Out".
MainLoginView {
    id: root

    property string name
    property string email

    signal signOutRequested()
    signal myAccountRequested()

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
            source: Assets.image("Avatar Signed In")
        }
        Item { width: 1; height: 6 }
        DSText {
            objectName: "accountName"
            anchors.horizontalCenter: parent.horizontalCenter
            widthCap: Math.min(implicitWidth, 290)
            lineLimit: 1
            textFormat: Text.PlainText
            text: root.name
            fontWeight: DSFontWeight.Medium
            fontSize: 18
            colorRole: DSColor.Text90
        }
        Item { width: 1; height: 2 }
        DSText {
            objectName: "accountEmail"
            anchors.horizontalCenter: parent.horizontalCenter
            widthCap: Math.min(implicitWidth, 290)
            lineLimit: 1
            textFormat: Text.PlainText
            text: root.email
            fontSize: 13
            colorRole: DSColor.Text80
        }
    }
    Item {
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.bottom: parent.bottom
        anchors.leftMargin: 20
        anchors.rightMargin: 20
        anchors.bottomMargin: 36
        height: signOut.implicitHeight

        TextButton {
            objectName: "myAccountLink"
            anchors.left: parent.left
            anchors.verticalCenter: parent.verticalCenter
            underline: true
            accessibleName: qsTr("Manage account")
            onClicked: root.myAccountRequested()

            DSText {
                text: qsTr("Manage account")
                fontSize: 13
                colorRole: DSColor.Text80
                font.underline: true
            }
        }
        TextButton {
            id: signOut
            objectName: "signOutButton"
            anchors.right: parent.right
            anchors.verticalCenter: parent.verticalCenter
            accessibleName: qsTr("Sign Out")
            onClicked: root.signOutRequested()

            Row {
                spacing: 10
                DSText {
                    anchors.verticalCenter: parent.verticalCenter
                    text: qsTr("Sign Out")
                    fontSize: 13
                    colorRole: DSColor.Link
                }
                Image {
                    anchors.verticalCenter: parent.verticalCenter
                    width: 16
                    height: 16
                    sourceSize.width: 32
                    sourceSize.height: 32
                    source: Assets.image("Sign Out Hover")
                }
            }
        }
    }
}
