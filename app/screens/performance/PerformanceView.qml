pragma ComponentBehavior: Bound

import QtQuick
import Vuruvizid.Shell
import Vuruvizid.Performance

// The page of every Performance route: the home page with its five cards, or
// the startup manager or CPU optimizer page. While it is on screen the
// section's leave guard and will-leave handler are published.
Item {
    id: root
    objectName: "performancePage"

    required property RoutedPage page
    readonly property PerformanceSection section: page.viewModel as PerformanceSection
    readonly property PerformanceViewModel viewModel: section ? section.viewModel : null
    readonly property int shownPage: section ? section.pageForSubroute(page.subroute) : PerformanceSection.Home

    Component.onCompleted: if (root.section) root.section.pageShown()
    Component.onDestruction: if (root.section) root.section.pageHidden()

    Loader {
        anchors.fill: parent
        active: root.viewModel !== null && root.shownPage === PerformanceSection.Home
        sourceComponent: PerformanceHome {
            section: root.section
            viewModel: root.viewModel
            Component.onCompleted: if (root.section.startsScan(root.page.subroute)) root.viewModel.scanButtonTapped()
        }
    }
    Loader {
        anchors.fill: parent
        active: root.viewModel !== null && root.shownPage === PerformanceSection.CpuOptimizer
        sourceComponent: CPUOptimizerView {
            section: root.section
            viewModel: root.viewModel
            Component.onCompleted: root.section.detailPageAppeared(PerformanceSection.CpuOptimizer)
        }
    }
    Loader {
        anchors.fill: parent
        active: root.viewModel !== null && root.shownPage === PerformanceSection.StartupManager
        sourceComponent: StartupManagerView {
            section: root.section
            viewModel: root.viewModel
            Component.onCompleted: root.section.detailPageAppeared(PerformanceSection.StartupManager)
        }
    }
}
