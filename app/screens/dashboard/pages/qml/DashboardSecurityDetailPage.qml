pragma ComponentBehavior: Bound

import QtQuick
import Vuruvizid.Design
import Vuruvizid.Dashboard
import Vuruvizid.Security

// The routes dashboard securityDetail: the Security section's threats,
// quarantine or diagnostics page over the dashboard's own security view
// models; the list pages' back button goes one step back.
Item {
    id: root
    objectName: "dashboardSecurityDetail"

    required property DashboardView section
    readonly property DashboardSecurityHost host: root.section.securityHost

    // Not a Loader: Qt 6.4's Loader refuses this file's bound components.
    BoundLoader {
        anchors.fill: parent
        sourceComponent: root.host.listPage !== null ? listPage : root.host.diagnostics !== null ? diagnostics : null
    }

    Component {
        id: listPage
        SecurityListPage {
            model: root.host.listPage
            isThreats: root.host.page === DashboardSecurityHost.Threats
            onBackTapped: root.host.backOneStep()
        }
    }
    Component {
        id: diagnostics
        SecurityDiagnosticsPage {
            viewModel: root.host.diagnostics
        }
    }
}
