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
            selectedCount: review.selectedCount // qmllint disable unqualified
            selectedSize: review.selectedSize // qmllint disable unqualified
            isFixing: root.host.isFixing // qmllint disable unqualified
            fixProgress: root.host.fixProgress // qmllint disable unqualified
            onTapRemove: root.showConfirmDelete = true // qmllint disable unqualified
            onBack: root.host.backOneStep() // qmllint disable unqualified
        }
        filterPanel: FilterPanelView {
            model: review.filterPanel // qmllint disable unqualified
        }
        list: CleanupLargeOldDetailContentView {
            viewModel: review // qmllint disable unqualified
            showInFolderTitle: root.host.revealTitle // qmllint disable unqualified
            onRevealRequested: path => root.host.revealInFileManager(path) // qmllint disable unqualified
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
