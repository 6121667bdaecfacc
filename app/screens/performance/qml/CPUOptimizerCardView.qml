import QtQuick
import Vuruvizid.Performance

// The wide CPU card: the headline about CPU-heavy applications over the
// overall CPU use once a scan measured them, else the feature's description.
WideCard {
    objectName: "cpuOptimizerCard"

    required property PerformanceViewModel viewModel

    backgroundName: "performance_card_cpu_bg"
    hoverName: "performance_card_cpu_bg_hover"
    iconName: viewModel.cpuIconName
    title: qsTr("CPU Optimizer")
    showsFigures: viewModel.cpuUsedTitle !== undefined && viewModel.cpuUsedTitleColor !== undefined
                  && viewModel.cpuUsedPercentageFormatted !== undefined
    headline: viewModel.cpuUsedTitle === undefined ? "" : viewModel.cpuUsedTitle
    headlineColor: viewModel.cpuUsedTitleColor
    figure: viewModel.cpuUsedPercentageFormatted === undefined ? "" : viewModel.cpuUsedPercentageFormatted
    description: qsTr("Identify resource-hungry apps causing slowdowns and high fan noise, and get guidance on when to safely quit them")
}
