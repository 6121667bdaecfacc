import QtQuick
import Vuruvizid.Dashboard

// The route dashboard home: each time it comes on screen the section starts over.
DashboardHomeView {
    id: root
    objectName: "dashboardHomePage"

    required property DashboardView section

    sharedViewModel: root.section.sharedViewModel
    viewModel: root.section.homeViewModel
    onCheckTapped: root.section.homeViewModel.checkAccessBeforeScan()
    Component.onCompleted: root.section.homeShown()
}
