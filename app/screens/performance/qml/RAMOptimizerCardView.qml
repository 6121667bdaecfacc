import QtQuick
import Vuruvizid.Design
import Vuruvizid.Performance

// The tall RAM card: the ring around the card's picture shows the scan's or
// the optimisation's progress; below it one of four text blocks, as the
// view model's RAM card case says.
HoverCard {
    id: root
    objectName: "ramOptimizerCard"

    required property PerformanceViewModel viewModel

    width: 290
    height: 430
    backgroundName: "cleanup_card_bg"
    hoverName: "cleanup_card_bg_hover"

    Item {
        width: root.width
        height: root.height

        Column {
            anchors.horizontalCenter: parent.horizontalCenter
            y: 40 + 20
            spacing: 0

            Item {
                anchors.horizontalCenter: parent.horizontalCenter
                width: ring.width
                height: ring.height + 40

                GradientProgressRing {
                    id: ring
                    objectName: "ramRing"
                    progress: root.viewModel.ramRingProgress
                    spin: false
                    spinPeriod: 1
                }
                Rectangle {
                    anchors.centerIn: ring
                    width: 150
                    height: 150
                    radius: 75
                    gradient: Gradient {
                        GradientStop { position: 0; color: Qt.rgba(0, 0.96, 0.8, 0.16) }
                        GradientStop { position: 1; color: Qt.rgba(0, 0.3, 0.3, 0.05) }
                    }
                    Image {
                        anchors.centerIn: parent
                        width: 90
                        height: 90
                        source: "assets/" + root.viewModel.ramOptimizerImageName + ".svg"
                        sourceSize.width: 180
                        sourceSize.height: 180
                        fillMode: Image.PreserveAspectFit
                    }
                }
            }

            // The freed and ready cases: title, amount in GB, and the button when ready.
            Column {
                anchors.horizontalCenter: parent.horizontalCenter
                visible: root.viewModel.ramCardCase === PerformanceViewModel.Freed
                         || root.viewModel.ramCardCase === PerformanceViewModel.Ready
                spacing: 0

                DSText {
                    objectName: "ramTitle"
                    text: root.viewModel.ramOptimizerTitle
                    fontSize: 14
                    fontWeight: DSFontWeight.Regular
                    colorRole: root.viewModel.ramOptimizerTitleColor
                    bottomPadding: 6
                }
                Row {
                    spacing: 6
                    DSText {
                        objectName: "ramAmount"
                        text: root.viewModel.ramAmountText
                        fontSize: 38
                        fontWeight: DSFontWeight.Semibold
                        colorRole: DSColor.Text90
                    }
                    DSText {
                        text: qsTr("GB")
                        topPadding: 12
                        fontSize: 20
                        fontWeight: DSFontWeight.Semibold
                        colorRole: DSColor.Text90
                    }
                }
                Item {
                    width: 1
                    height: 14
                }
                ActionButton {
                    objectName: "optimizeMemoryButton"
                    visible: root.viewModel.ramCardCase === PerformanceViewModel.Ready
                    title: qsTr("Optimize Memory")
                    buttonState: ActionButtonState.Normal
                    style: ActionButtonStyle.Card
                    onClicked: root.viewModel.optimizeRAM()
                }
            }

            // A single status line.
            DSText {
                anchors.horizontalCenter: parent.horizontalCenter
                visible: root.viewModel.ramCardCase === PerformanceViewModel.StatusOnly
                width: root.width - 60
                text: root.viewModel.ramOptimizerTitle
                fontSize: 14
                fontWeight: DSFontWeight.Regular
                colorRole: root.viewModel.ramOptimizerTitleColor
                alignment: Text.AlignHCenter
                lineSpacing: 8
            }

            // The introduction.
            Column {
                anchors.horizontalCenter: parent.horizontalCenter
                visible: root.viewModel.ramCardCase === PerformanceViewModel.Introduction
                spacing: 0
                DSText {
                    anchors.horizontalCenter: parent.horizontalCenter
                    text: root.viewModel.ramOptimizerTitle
                    fontSize: 14
                    fontWeight: DSFontWeight.Regular
                    colorRole: root.viewModel.ramOptimizerTitleColor
                    alignment: Text.AlignHCenter
                    bottomPadding: 20
                }
                DSText {
                    anchors.horizontalCenter: parent.horizontalCenter
                    width: root.width - 44
                    text: root.viewModel.ramIntroduction
                    fontSize: 13
                    fontWeight: DSFontWeight.Regular
                    colorRole: DSColor.Subheader
                    alignment: Text.AlignHCenter
                    lineSpacing: 4
                }
            }
        }
    }
}
