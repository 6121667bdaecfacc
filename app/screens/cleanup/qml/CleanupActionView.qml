pragma ComponentBehavior: Bound

import QtQuick
import Vuruvizid.Design
import Vuruvizid.Cleanup

// The panel: the header, the action card beside the three category cards, the
// call-to-action button, and the access alert and waiting overlay the call to
// action drives. Its two models are made with it and go with it.
Item {
    id: panel

    required property CleanupViewModel viewModel
    readonly property CleanupActionViewModel action: panel.viewModel.makeActionViewModel(panel)
    readonly property CleanupCardActionViewModel cardAction: panel.viewModel.makeCardActionViewModel(panel)

    Column {
        anchors.top: parent.top
        anchors.horizontalCenter: parent.horizontalCenter
        width: parent.width
        spacing: 0

        Item { width: 1; height: 60 }

        FeatureHeader {
            objectName: "cleanupHeader"
            width: parent.width
            title: panel.action.headerTitle
            subtitle: panel.action.headerSubtitle
            hasSubtitle: panel.action.hasHeaderSubtitle
        }

        Row {
            anchors.horizontalCenter: parent.horizontalCenter
            width: 910
            spacing: 20

            CleanupCardActionView {
                id: actionCard
                model: panel.cardAction
            }
            Column {
                anchors.verticalCenter: actionCard.verticalCenter
                width: 910 - actionCard.width - 20
                spacing: 20

                Repeater {
                    model: panel.action.cards
                    delegate: CleanupCardView {
                        id: categoryCard
                        required property int index
                        objectName: "cleanupCard" + categoryCard.index
                        width: 910 - 290 - 20
                        onTapped: panel.viewModel.openReview(categoryCard.cardType)
                    }
                }
            }
        }

        Item { width: 1; height: 50 }

        CleanupActionFooterView {
            anchors.horizontalCenter: parent.horizontalCenter
            title: panel.action.footerTitle
            enabled: panel.action.footerEnabled
            onPressed: panel.action.press()
        }
    }

    AlertDialog {
        isPresented: panel.action.isAccessAlertPresented
        title: panel.action.accessAlertTitle
        message: panel.action.accessAlertMessage
        primaryTitle: qsTr("Open Settings")
        primaryRole: AlertButtonRole.Default
        secondaryTitle: qsTr("Cancel")
        secondaryRole: AlertButtonRole.Cancel
        onPrimaryTriggered: panel.action.openSettings()
        onSecondaryTriggered: panel.action.cancelAccessAlert()
        onDismissed: panel.action.isAccessAlertPresented = false
    }

    // Made only while it shows or fades: hidden, its card and button would
    // still be painted and kept.
    BoundLoader {
        objectName: "waitingForAccessLoader"
        anchors.fill: parent
        active: opacity > 0
        opacity: panel.action.isWaitingForAccess ? 1 : 0
        sourceComponent: BlockingOverlayView {
            title: panel.action.waitingTitle
            isLoading: true
            onCancelRequested: panel.action.cancelWaitingForAccess()
        }

        Behavior on opacity { NumberAnimation { duration: 200 } }
    }
}
