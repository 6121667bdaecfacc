import QtQuick
import Vuruvizid.Dashboard

// The route dashboard action: the results and the fix.
DashboardActionView {
    id: root
    objectName: "dashboardActionPage"

    required property DashboardView section

    sharedViewModel: root.section.sharedViewModel
    onActionTapped: root.section.resultsAction()
    onCardDestinationRequested: destination => root.section.openCardDestination(destination)
}
