import QtQuick
import Vuruvizid.Performance

// The wide startup card: "New items" over their count once a scan counted
// them, else the feature's description.
WideCard {
    objectName: "startupManagerCard"

    required property PerformanceViewModel viewModel

    backgroundName: "performance_card_startup_manager_bg"
    hoverName: "performance_card_startup_manager_bg_hover"
    iconName: viewModel.startupImageName
    title: qsTr("Startup Manager")
    showsFigures: viewModel.newStartupEntriesCount !== undefined
    headline: qsTr("New items")
    headlineColor: viewModel.startupTitleColor
    figure: viewModel.newStartupEntriesCount === undefined ? "" : String(viewModel.newStartupEntriesCount)
    description: qsTr("Get a clear overview of your login items and safely disable the ones you don't need for a faster boot time.")
}
