import QtQuick
import Vuruvizid.Design
import Vuruvizid.Shell
import Vuruvizid.Review

// The large-and-old review: header with the remove button, the category
// chips and the category cards. A removal is confirmed first.
Item {
    id: root

    required property RoutedPage page
    readonly property ReviewHost host: root.page.viewModel as ReviewHost
    property bool showConfirmDelete: false

    // Made with the page and gone with it: every visit starts afresh.
    CleanupLargeOldDetailViewModel {
        id: review
        host: root.host
    }

    CleanupDetailsLayout {
        anchors.fill: parent
        header: CleanupDetailsHeader {
            title: qsTr("Large and Old Files Review")
            subtitle: qsTr("Review and select categories to clean")
            selectedCount: review.selectedCount
            selectedSize: review.selectedSize
            isFixing: root.host.isFixing
            fixProgress: root.host.fixProgress
            onTapRemove: root.showConfirmDelete = true
            onBack: root.host.backOneStep()
        }
        filterPanel: FilterPanelView {
            model: review.filterPanel
        }
        list: CleanupLargeOldDetailContentView {
            viewModel: review
            showInFolderTitle: root.host.revealTitle
            onRevealRequested: path => root.host.revealInFileManager(path)
        }
    }

    AlertDialog {
        objectName: "largeOldConfirmDelete"
        isPresented: root.showConfirmDelete
        title: qsTr("Confirm Cleaning")
        message: qsTr("Are you sure you want to clean the selected files? This action is permanent and the files cannot be recovered from the Trash.")
        primaryTitle: qsTr("Clean Files")
        primaryRole: AlertButtonRole.Destructive
        secondaryTitle: qsTr("Cancel")
        onPrimaryTriggered: {
            root.showConfirmDelete = false
            review.confirmDeletion()
        }
        onDismissed: root.showConfirmDelete = false
    }
}
