pragma ComponentBehavior: Bound

import QtQuick
import Vuruvizid.Design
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
    readonly property int shownPage: section ? section.pageForSubroute(page.subroute) : PerformanceSection.Home
    // The scan route starts a scan as its home page comes on screen, also
    // when the page is already showing the home route.
    readonly property bool isScanRoute: section ? section.startsScan(page.subroute) : false

    Component.onCompleted: {
        if (!root.section)
            return
        root.section.pageShown()
        root.appear()
    }
    Component.onDestruction: if (root.section) root.section.pageHidden()
    onShownPageChanged: root.appear()
    onIsScanRouteChanged: if (root.isScanRoute && root.shownPage === PerformanceSection.Home) root.section.viewModel.scanButtonTapped()

    // What each page does when it comes on screen.
    function appear() {
        if (root.shownPage === PerformanceSection.Home) {
            if (root.isScanRoute)
                root.section.viewModel.scanButtonTapped()
        } else {
            root.section.detailPageAppeared(root.shownPage)
        }
    }

    // Only the page shown is made: a page kept alive off screen would still
    // paint its lists and buttons and keep their pictures.
    BoundLoader {
        anchors.fill: parent
        active: root.shownPage === PerformanceSection.Home
        sourceComponent: PerformanceHome {
            section: root.section
            viewModel: root.section.viewModel
        }
    }
    BoundLoader {
        anchors.fill: parent
        active: root.shownPage === PerformanceSection.CpuOptimizer
        sourceComponent: CPUOptimizerView {
            section: root.section
            viewModel: root.section.viewModel
        }
    }
    BoundLoader {
        anchors.fill: parent
        active: root.shownPage === PerformanceSection.StartupManager
        sourceComponent: StartupManagerView {
            section: root.section
            viewModel: root.section.viewModel
        }
    }
}
