pragma ComponentBehavior: Bound

import QtQuick
import Vuruvizid.Design
import Vuruvizid.Dashboard
import Vuruvizid.Performance

// The routes dashboard performanceDetail: the Performance section's CPU
// optimizer or startup manager page over the view model the dashboard made
// from its own performance result. Without such a result the area stays empty.
Item {
    id: root
    objectName: "dashboardPerformanceDetail"

    required property DashboardView section
    readonly property DashboardPerformanceHost host: root.section.performanceHost

    // Not a Loader: Qt 6.4's Loader refuses this file's bound components.
    BoundLoader {
        anchors.fill: parent
        active: root.host.viewModel !== null
        sourceComponent: root.host.page === PerformanceSection.CpuOptimizer ? cpuOptimizer : startupManager
    }

    Component {
        id: cpuOptimizer
        CPUOptimizerView {
            section: root.host.section
            viewModel: root.host.viewModel
        }
    }
    Component {
        id: startupManager
        StartupManagerView {
            section: root.host.section
            viewModel: root.host.viewModel
        }
    }
}
