pragma ComponentBehavior: Bound

import QtQuick
import Vuruvizid.Design
import Vuruvizid.Shell
import Vuruvizid.Security

// The Security section's page for every Security route: the page of the
// section's current subroute, over that page's own view model.
Item {
    id: root

    required property RoutedPage page
    readonly property SecuritySection section: page.viewModel as SecuritySection

    // Not a Loader: Qt 6.4's Loader refuses this file's bound components.
    BoundLoader {
        id: content
        objectName: "securityContent"
        anchors.fill: parent
        sourceComponent: {
            if (!root.section)
                return null
            switch (root.section.page) {
            case SecuritySection.Threats:
            case SecuritySection.Quarantine:
                return listPage
            case SecuritySection.Diagnostics:
                return diagnosticsPage
            default:
                return homePage
            }
        }
    }

    Component {
        id: homePage
        SecurityHomePage {
            home: root.section.home
        }
    }
    Component {
        id: listPage
        SecurityListPage {
            isThreats: root.section.page === SecuritySection.Threats
            model: root.section.page === SecuritySection.Threats ? root.section.threatsPage : root.section.quarantinePage
            onBackTapped: toHome => toHome ? root.section.backToHome() : root.section.backOneStep()
        }
    }
    Component {
        id: diagnosticsPage
        SecurityDiagnosticsPage {
            viewModel: root.section.diagnostics
        }
    }
}
