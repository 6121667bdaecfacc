import QtQuick
import Vuruvizid.Shell
import Vuruvizid.Dashboard

// The Dashboard section's page: the page its route names, built over the
// section's current shared view model. The Cleanup section's review pages
// show here as they are, over the routed page the section makes for them.
Item {
    id: root

    required property RoutedPage page
    readonly property DashboardView section: root.page.viewModel as DashboardView

    Loader {
        id: current
        objectName: "dashboardPageLoader"
        anchors.fill: parent

        readonly property url pageFile: root.section.pageFile
        // The page file on screen. The route's page can be announced twice
        // while the window fills in; building the home page a second time
        // would start the section over again and drop a click meant for the
        // first one.
        property string shownFile
        function show() {
            if (shownFile === String(pageFile))
                return
            shownFile = String(pageFile)
            if (root.section.isHostedPage)
                setSource(pageFile, { page: root.section.reviewPage })
            else
                setSource(pageFile, { section: root.section })
        }
        onPageFileChanged: show()
        Component.onCompleted: show()
    }
}
