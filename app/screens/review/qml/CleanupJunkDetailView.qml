import QtQuick
import QtQuick.Controls.Basic
import Vuruvizid.Design
import Vuruvizid.Shell
import Vuruvizid.Review

// The junk review page, on whichever host registered its route: header,
// chips and list in the review layout. Each time the page is made it makes
// a new review, which reads the host's findings and selects everything.
Item {
    id: root

    required property RoutedPage page
    readonly property JunkReviewRoute route: root.page.viewModel as JunkReviewRoute
    readonly property ReviewHost host: root.route ? root.route.host : null
    readonly property CleanupJunkDetailViewModel viewModel: root.route ? root.route.makeReview(root) : null

    CleanupDetailsLayout {
        anchors.fill: parent
        visible: root.viewModel !== null
        header: CleanupDetailsHeader {
            title: qsTr("Junk Files Review")
            subtitle: qsTr("Review and select categories to clean")
            selectedCount: root.viewModel ? root.viewModel.selectedCount : 0
            selectedSize: root.viewModel ? root.viewModel.selectedSize : ""
            isFixing: root.host ? root.host.isFixing : false
            fixProgress: root.host ? root.host.fixProgress : 0
            onTapRemove: root.viewModel.removeSelected()
            onBack: root.viewModel.backOneStep()
        }
        filterPanel: FilterPanelView {
            model: root.viewModel.filterPanel
        }
        list: CleanupJunkDetailContentView {
            objectName: "junkList"
            viewModel: root.viewModel
        }
    }

    Rectangle {
        anchors.centerIn: parent
        width: busy.implicitWidth + 32
        height: busy.implicitHeight + 32
        radius: 12
        color: DSColor.white10
        visible: root.viewModel !== null && root.viewModel.isUpdating
        BusyIndicator {
            id: busy
            anchors.centerIn: parent
            running: parent.visible
        }
    }
}
