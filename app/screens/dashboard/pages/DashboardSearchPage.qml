import QtQuick
import Vuruvizid.Dashboard

// The route dashboard scan.
DashboardSearchView {
    id: root

    required property DashboardView section

    sharedViewModel: root.section.sharedViewModel
    onCancelTapped: root.section.cancelScan()
}
