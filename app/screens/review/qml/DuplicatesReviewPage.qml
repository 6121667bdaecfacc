import QtQuick
import Vuruvizid.Design
import Vuruvizid.Shell
import Vuruvizid.Review

// The duplicate-files review: header with the remove button, the kind chips
// and the list of sets. A removal is confirmed first; a selection that would
// delete every copy of a set asks a confirmation of its own, naming those sets.
Item {
    id: root

    required property RoutedPage page
    readonly property ReviewHost host: root.page.viewModel as ReviewHost
    property bool showConfirmDelete: false
    property string lastCopyMessage: ""

    // Made with the page and gone with it: every visit starts afresh.
    CleanupDuplicatesDetailViewModel {
        id: review
        host: root.host
    }

    function removeTapped() {
        root.lastCopyMessage = review.lastCopyMessage()
        root.showConfirmDelete = true
    }
    function confirmDeletion() {
        root.showConfirmDelete = false
        review.confirmDeletion()
    }

    CleanupDetailsLayout {
        anchors.fill: parent
        header: CleanupDetailsHeader {
            title: qsTr("Duplicate Files Review")
            subtitle: qsTr("Review and safely remove duplicates")
            selectedCount: review.selectedCount
            selectedSize: review.selectedSize
            isFixing: root.host.isFixing
            fixProgress: root.host.fixProgress
            onTapRemove: root.removeTapped()
            onBack: root.host.backOneStep()
        }
        filterPanel: FilterPanelView {
            model: review.filterPanel
        }
        list: CleanupDuplicatesDetailContentView {
            viewModel: review
            showInFolderTitle: root.host.revealTitle
            onRevealRequested: path => root.host.revealInFileManager(path)
        }
    }

    AlertDialog {
        objectName: "duplicatesConfirmDelete"
        isPresented: root.showConfirmDelete && root.lastCopyMessage === ""
        title: qsTr("Confirm Cleaning")
        message: root.host.duplicatesConfirmMessage
        primaryTitle: qsTr("Clean Files")
        primaryRole: AlertButtonRole.Destructive
        secondaryTitle: qsTr("Cancel")
        onPrimaryTriggered: root.confirmDeletion()
        onDismissed: root.showConfirmDelete = false
    }
    AlertDialog {
        objectName: "duplicatesConfirmLastCopy"
        isPresented: root.showConfirmDelete && root.lastCopyMessage !== ""
        title: qsTr("Delete Every Copy?")
        message: root.lastCopyMessage
        messageColorRole: DSColor.Warning
        primaryTitle: qsTr("Delete Every Copy")
        primaryRole: AlertButtonRole.Destructive
        secondaryTitle: qsTr("Cancel")
        onPrimaryTriggered: root.confirmDeletion()
        onDismissed: root.showConfirmDelete = false
    }
}
