import QtQuick
import Vuruvizid.Dashboard
import Vuruvizid.DashboardCards

// The results and fix: the header, the three result cards, and the button
// that starts the fix, or scans or tries again once it has ended.
Item {
    id: root

    property DashboardSharedViewModel sharedViewModel

    signal tapped()
    // A card or one of its rows asks to open a page.
    signal cardDestinationRequested(int destination)

    DashboardFixPresenter {
        id: fix
        sharedViewModel: root.sharedViewModel
    }

    Column {
        width: parent.width
        spacing: 0

        // Just below the window's account header row (60 points), which sits
        // over the page here: the header, cards and button fill the 762-point
        // window, so the gaps are tighter than a taller window would allow.
        Item {
            width: 1
            height: 60
        }
        DashboardFixHeaderView {
            width: parent.width
            presenter: fix
        }
        ResultCardsRow {
            objectName: "dashboardResultCards"
            anchors.horizontalCenter: parent.horizontalCenter
            presenter: ResultCardsPresenter {
                // A new shared view model after each reset: the cards follow it.
                sharedViewModel: root.sharedViewModel
                onNavigationRequested: destination => root.cardDestinationRequested(destination)
            }
        }
        Item {
            width: 1
            height: 36
        }
        DashboardFixFooterView {
            anchors.horizontalCenter: parent.horizontalCenter
            presenter: fix
            onTapped: root.tapped()
        }
    }
}
