import QtQuick
import Vuruvizid.DashboardCards

// The results page's row of three result cards: cleanup, performance and
// security, 20 points apart. The page hands over the presenter (made over
// the dashboard's shared view model) and answers its navigationRequested.
Row {
    id: root

    required property ResultCardsPresenter presenter

    spacing: 20

    DashboardFlipCard {
        objectName: "cleanupResultCard"
        card: root.presenter.cleanupCard
    }
    DashboardFlipCard {
        objectName: "performanceResultCard"
        card: root.presenter.performanceCard
    }
    DashboardFlipCard {
        objectName: "securityResultCard"
        card: root.presenter.securityCard
    }
}
