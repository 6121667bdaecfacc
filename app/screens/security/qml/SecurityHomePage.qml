import QtQuick
import QtQuick.Controls.Basic
import Vuruvizid.Design
import Vuruvizid.Security

// The Security home page: the status circle, the title and subtitle, the two
// review cards, the main button and the definitions date (or, after a
// failure, the way to the library diagnostics).
Item {
    id: root

    required property SecurityHomePageViewModel home
    readonly property bool isError: home.viewState === SecurityViewModel.Error
    readonly property bool isScanning: home.viewState === SecurityViewModel.Scanning


    Column {
        anchors.horizontalCenter: parent.horizontalCenter
        width: 700
        spacing: 0

        // Less than the 115 points of the original layout, so that the footer
        // (the definitions date, or the way to the diagnostics) stays inside
        // the 762-point window.
        Item { width: 1; height: 64 }

        Item {
            objectName: "statusCircle"
            anchors.horizontalCenter: parent.horizontalCenter
            width: 235
            height: 235

            GradientShadowCircleView {
                anchors.fill: parent
                fillColor: "black"
                shadowColor: root.home.glowColor
                // Centred by the circle, which sizes itself to its content.
                Image {
                    width: 150
                    height: 150
                    sourceSize.width: 150
                    sourceSize.height: 150
                    fillMode: Image.PreserveAspectFit
                    source: "assets/" + root.home.circleImageName + ".svg"
                }
            }
            GradientProgressRing {
                objectName: "scanRing"
                anchors.centerIn: parent
                visible: root.home.showsRing
                progress: 0.5
                ringStyle: GradientProgressRingPresets.style(235, 4)
                theme: GradientProgressRingPresets.standardTheme
                spin: root.home.showsRing
                spinPeriod: 1.2
            }
        }

        Item { width: 1; height: 44 }

        DSText {
            objectName: "homeTitle"
            width: parent.width
            text: root.home.title
            textFormat: Text.PlainText
            fontSize: 30
            fontWeight: DSFontWeight.Regular
            gradient: DSColor.MgrText1
            alignment: Text.AlignHCenter
            lineSpacing: 0
        }

        Item { width: 1; height: 12 }

        Item {
            width: parent.width
            height: root.isError ? 80 : Math.max(61, subtitle.implicitHeight)

            Flickable {
                id: errorBox
                anchors.fill: parent
                anchors.leftMargin: 20
                anchors.rightMargin: 20
                clip: true
                contentHeight: subtitle.implicitHeight
                interactive: root.isError
                ScrollBar.vertical: DSScrollBar {}

                DSText {
                    id: subtitle
                    objectName: "homeSubtitle"
                    width: errorBox.width
                    text: root.home.subtitle
                    textFormat: Text.PlainText
                    wrapMode: Text.Wrap
                    fontSize: 15
                    fontWeight: DSFontWeight.Medium
                    colorRole: DSColor.Subheader
                    alignment: Text.AlignHCenter
                    lineSpacing: 4

                    TapHandler {
                        enabled: root.isError
                        acceptedButtons: Qt.RightButton
                        onTapped: errorMenu.popup()
                    }
                    Menu {
                        id: errorMenu
                        MenuItem {
                            text: qsTr("Copy Error Details")
                            onTriggered: root.home.copyErrorDetails()
                        }
                    }
                }
            }
        }

        Item { width: 1; height: 12 }

        Row {
            anchors.horizontalCenter: parent.horizontalCenter
            spacing: 16

            SecurityReviewCard {
                objectName: "threatsCard"
                isScanning: root.isScanning
                iconName: root.home.threatsIcon
                title: qsTr("Threats")
                tooltipText: root.home.threatsTooltipText
                count: root.home.threatsCount
                subtitleKind: root.home.threatsSubtitle
                lastScanText: root.home.lastScanText
                linkText: qsTr("Review Threats")
                linkActive: root.home.threatsCount > 0
                opensOnClick: root.home.threatsCardOpens
                onReviewTapped: root.home.openThreats()
            }
            SecurityReviewCard {
                objectName: "quarantineCard"
                isScanning: root.isScanning
                iconName: root.home.quarantineIcon
                title: qsTr("Quarantine")
                tooltipText: qsTr("A safe holding area where threats are unable to run.")
                count: root.home.quarantineCount
                subtitleKind: 0
                linkText: qsTr("Review Quarantine")
                linkActive: root.home.quarantineLinkActive
                opensOnClick: root.home.quarantineCardOpens
                onReviewTapped: root.home.openQuarantine()
            }
        }

        Item { width: 1; height: 40 }

        ActionButton {
            objectName: "scanButton"
            anchors.horizontalCenter: parent.horizontalCenter
            title: root.home.actionButtonTitle
            buttonState: ActionButtonState.Normal
            style: ActionButtonStyle.Feature
            onClicked: root.home.mainButtonClicked()
        }

        Item { width: 1; height: root.isError ? 8 : 15 }

        DSLink {
            objectName: "diagnosticsLink"
            visible: root.isError
            anchors.horizontalCenter: parent.horizontalCenter
            text: qsTr("View Diagnostics")
            textFormat: Text.PlainText
            fontSize: 13
            fontWeight: DSFontWeight.Medium
            isAction: true
            onActivated: root.home.openDiagnostics()
            TapHandler { onTapped: root.home.openDiagnostics() }
        }
        DSText {
            objectName: "databaseLine"
            visible: !root.isError && root.home.databaseUpdateText !== ""
            anchors.horizontalCenter: parent.horizontalCenter
            text: root.home.databaseUpdateText
            textFormat: Text.PlainText
            fontSize: 12
            fontWeight: DSFontWeight.Medium
            colorRole: DSColor.SubheaderDark
            alignment: Text.AlignHCenter
            targetLineHeight: 20
        }
    }

    SecurityConfirmationDialog {
        objectName: "cancelScanDialog"
        kind: root.home.showCancelScanConfirm ? "cancelScan" : ""
        onConfirmed: root.home.confirmCancelScan()
        onCancelled: root.home.dismissCancelScan()
    }
}
