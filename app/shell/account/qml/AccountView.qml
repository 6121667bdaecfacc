pragma ComponentBehavior: Bound

import QtQuick
import Vuruvizid.Design
import Vuruvizid.Account

// The account corner of the main window's header: the avatar button and,
// while the card is open, the card of the page state under it, with the
// loading overlay on top while sign-in work goes on. The corner is as wide as
// the avatar: the card hangs below it, over the page, and moves nothing
// beside it in the header.
Item {
    id: root

    required property AccountViewModel viewModel
    // Whether the card is open (the main window's flag).
    property bool presentLoginView: false

    signal toggleRequested()
    // "Cancel" on the failure card closes the card.
    signal cancelRequested()

    // The card's contents are made when the card first opens, and kept: most
    // starts never open it.
    property bool cardOpened: false

    implicitWidth: avatar.implicitWidth
    implicitHeight: avatar.implicitHeight
    onPresentLoginViewChanged: if (presentLoginView) cardOpened = true
    Component.onCompleted: {
        if (presentLoginView)
            cardOpened = true
        viewModel.setPageOnScreen(true)
    }
    Component.onDestruction: viewModel.setPageOnScreen(false)

    TextButton {
        id: avatar
        objectName: "accountAvatar"
        anchors.right: parent.right
        anchors.top: parent.top
        accessibleName: qsTr("Account")
        onClicked: root.toggleRequested()

        Image {
            width: 34
            height: 32
            sourceSize.width: 68
            sourceSize.height: 64
            fillMode: Image.PreserveAspectFit
            source: Assets.image(root.viewModel.avatarImageName)
        }
    }

    Item {
        objectName: "accountCard"
        anchors.right: parent.right
        anchors.top: avatar.bottom
        anchors.topMargin: 8
        visible: root.presentLoginView
        width: 330
        height: 270

        // Clicks on the card stay on the card.
        MouseArea { anchors.fill: parent }

        // Not a Loader: Qt 6.4's Loader refuses this file's bound components.
        BoundLoader {
            anchors.fill: parent
            active: root.cardOpened
            sourceComponent: {
                switch (root.viewModel.card) {
                case "signedIn": return signedInCard
                case "signedOut": return signedOutCard
                case "failed": return failedCard
                default: return loadingCard
                }
            }
        }
        // Over the signed-in card, above its "Manage account" link.
        DSText {
            objectName: "linkProblem"
            anchors.left: parent.left
            anchors.bottom: parent.bottom
            anchors.leftMargin: 20
            anchors.bottomMargin: 64
            visible: root.viewModel.card === "signedIn" && root.viewModel.linkProblem !== ""
            widthCap: 290
            lineLimit: 1
            textFormat: Text.PlainText
            text: root.viewModel.linkProblem
            fontSize: 11
            colorRole: DSColor.Warning
        }
        BoundLoader {
            anchors.fill: parent
            active: root.cardOpened
            sourceComponent: busyOverlay
        }
    }

    Component {
        id: busyOverlay
        LoadingLoginView {
            objectName: "busyOverlay"
            visible: opacity > 0
            opacity: root.viewModel.showsLoadingOverlay ? 1 : 0
            Behavior on opacity { NumberAnimation { duration: 200 } }
        }
    }

    Component {
        id: loadingCard
        LoadingLoginView {}
    }
    Component {
        id: signedOutCard
        NotLoggedInView {
            onSignInRequested: root.viewModel.signIn()
            onSignUpRequested: root.viewModel.signUp()
        }
    }
    Component {
        id: failedCard
        FailedLoginView {
            problem: root.viewModel.linkProblem
            onRetryRequested: root.viewModel.retrySignIn()
            onCancelRequested: {
                root.viewModel.cancelSignIn()
                root.cancelRequested()
            }
        }
    }
    Component {
        id: signedInCard
        LoggedInPremiumView {
            name: root.viewModel.name
            email: root.viewModel.email
            onSignOutRequested: root.viewModel.signOut()
            onMyAccountRequested: root.viewModel.openMyAccount()
        }
    }
}
