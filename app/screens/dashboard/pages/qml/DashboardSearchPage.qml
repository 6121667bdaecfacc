import QtQuick
import Vuruvizid.Dashboard

// The route dashboard scan.
DashboardSearchView {
    id: root
    objectName: "dashboardScanPage"

    required property DashboardView section

    sharedViewModel: root.section.sharedViewModel
    onCancelTapped: root.section.cancelScan()
}
