import QtQuick
import Vuruvizid.Shell
import Vuruvizid.Dashboard

// The Dashboard section's page: the page its route names, built over the
// section's current shared view model. The pages other sections host here
// (review, performance, security) come with those sections.
Item {
    id: root

    required property RoutedPage page
    readonly property DashboardView section: root.page.viewModel as DashboardView

    Loader {
        id: current
        objectName: "dashboardPageLoader"
        anchors.fill: parent

        readonly property url pageFile: root.section.pageFile
        function show() {
            if (root.section.isHostedPage)
                setSource(pageFile, { page: root.page })
            else
                setSource(pageFile, { section: root.section })
        }
        onPageFileChanged: show()
        Component.onCompleted: show()
    }
}
