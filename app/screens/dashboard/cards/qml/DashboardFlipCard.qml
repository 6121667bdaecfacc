import QtQuick
import Vuruvizid.Design
import Vuruvizid.DashboardCards

// One result card: a 290 × 430 panel with a front (the area's verdict and the
// action button) and, when the card has one, a back (the breakdown), turned
// around the vertical axis. The turning rules are FlipCardState's.
Item {
    id: root

    required property ResultCardPresenter card
    // The card's own view state, for previews and screenshots.
    readonly property alias flipState: flipState

    width: 290
    height: 430

    FlipCardState {
        id: flipState
        hasBack: root.card.hasBack
        hideActionButton: root.card.hideActionButton
        isInteractive: root.card.isInteractive
        onFlip: root.card.flip()
    }

    MouseArea {
        id: cardArea
        anchors.fill: parent
        enabled: flipState.takesPointer
        hoverEnabled: true
        onContainsMouseChanged: flipState.isHovered = cardArea.containsMouse
        onClicked: flipState.click()
    }

    CardSide {
        id: front
        objectName: "cardFront"
        anchors.fill: parent
        backgroundSource: root.card.backgroundSource
        hoverSource: root.card.hoverSource
        isHovered: flipState.isHovered
        opacity: flipState.frontOpacity
        visible: opacity > 0
        Behavior on opacity { NumberAnimation { duration: 400; easing.type: Easing.InOutQuad } }
        transform: Rotation {
            origin.x: front.width / 2
            origin.y: front.height / 2
            axis { x: 0; y: 1; z: 0 }
            angle: flipState.frontAngle
            Behavior on angle { NumberAnimation { duration: 400; easing.type: Easing.InOutQuad } }
        }

        Item {
            width: front.width
            height: front.height

            CardHealthStatusView {
                anchors.top: parent.top
                anchors.topMargin: 30
                anchors.left: parent.left
                anchors.right: parent.right
                anchors.leftMargin: 22
                anchors.rightMargin: 22
                card: root.card
                visible: root.card.hasFront
            }
            ActionButton {
                objectName: "cardActionButton"
                anchors.horizontalCenter: parent.horizontalCenter
                anchors.bottom: parent.bottom
                anchors.bottomMargin: 22
                visible: !root.card.hideActionButton
                title: root.card.buttonTitle
                style: ActionButtonStyle.Card
                customMinWidth: 246
                onClicked: flipState.pressButton()
            }
        }
    }

    CardSide {
        id: back
        objectName: "cardBack"
        anchors.fill: parent
        backgroundSource: root.card.backgroundSource
        hoverSource: root.card.hoverSource
        isHovered: flipState.isHovered
        opacity: flipState.backOpacity
        visible: root.card.hasBack && opacity > 0
        Behavior on opacity { NumberAnimation { duration: 400; easing.type: Easing.InOutQuad } }
        transform: Rotation {
            origin.x: back.width / 2
            origin.y: back.height / 2
            axis { x: 0; y: 1; z: 0 }
            angle: flipState.backAngle
            Behavior on angle { NumberAnimation { duration: 400; easing.type: Easing.InOutQuad } }
        }

        Item {
            width: back.width
            height: back.height

            CardBackView {
                anchors.fill: parent
                anchors.topMargin: 30
                anchors.leftMargin: 22
                anchors.rightMargin: 22
                anchors.bottomMargin: 14
                card: root.card
            }
        }
    }
}
