import QtQuick
import Vuruvizid.Dashboard

// The results page: the results-and-fix view whose button acts on the flow's status.
DashboardFixView {
    id: root

    signal actionTapped()

    onTapped: root.actionTapped()
}
