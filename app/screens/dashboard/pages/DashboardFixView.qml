import QtQuick
import Vuruvizid.Dashboard

// The results and fix: the header, the area results, and the button that
// starts the fix, or scans or tries again once it has ended.
Item {
    id: root

    property DashboardSharedViewModel sharedViewModel

    signal tapped()

    DashboardFixPresenter {
        id: fix
        sharedViewModel: root.sharedViewModel
    }

    Column {
        width: parent.width
        spacing: 0

        // 33 points below the window's account header row (60 points), which
        // sits over the page here.
        Item {
            width: 1
            height: 60 + 33
        }
        DashboardFixHeaderView {
            width: parent.width
            presenter: fix
        }
        DashboardResults {
            anchors.horizontalCenter: parent.horizontalCenter
            rows: fix.resultRows
        }
        Item {
            width: 1
            height: 59
        }
        DashboardFixFooterView {
            anchors.horizontalCenter: parent.horizontalCenter
            presenter: fix
            onTapped: root.tapped()
        }
    }
}
