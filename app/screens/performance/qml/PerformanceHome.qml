import QtQuick
import Vuruvizid.Design
import Vuruvizid.Performance

// The Performance home page: the header, the grid of the five cards (the RAM
// card on the left; disk and battery, startup and CPU on the right) and the
// scan button, moved 13 points up from the centre.
Item {
    id: root

    required property PerformanceSection section
    required property PerformanceViewModel viewModel

    Column {
        anchors.centerIn: parent
        anchors.verticalCenterOffset: -13
        spacing: 0

        PerformanceHomeHeader {
            anchors.horizontalCenter: parent.horizontalCenter
            title: root.viewModel.headerTitle
            subtitle: root.viewModel.headerSubtitle
        }

        Row {
            anchors.horizontalCenter: parent.horizontalCenter
            spacing: 20
            bottomPadding: 50

            RAMOptimizerCardView {
                viewModel: root.viewModel
            }
            Column {
                spacing: 20
                Row {
                    spacing: 20
                    DiskHealthCardView {
                        viewModel: root.viewModel
                    }
                    BatteryHealthCardView {
                        card: root.viewModel.batteryCard
                    }
                }
                StartupManagerCardView {
                    viewModel: root.viewModel
                    onTapped: root.section.openStartupManager()
                }
                CPUOptimizerCardView {
                    viewModel: root.viewModel
                    onTapped: root.section.openCPUOptimizer()
                }
            }
        }

        ActionButton {
            objectName: "performanceScanButton"
            anchors.horizontalCenter: parent.horizontalCenter
            title: root.viewModel.scanButtonTitle
            buttonState: ActionButtonState.Normal
            style: ActionButtonStyle.Normal
            onClicked: root.viewModel.scanButtonTapped()
        }
    }
}
