import QtQuick
import Vuruvizid.Shell
import Vuruvizid.Cleanup

// The Cleanup section's page: the action panel over the section's view model.
// The review routes have pages of their own.
Item {
    id: root

    required property RoutedPage page
    readonly property CleanupViewModel viewModel: root.page.viewModel as CleanupViewModel

    CleanupActionView {
        anchors.fill: parent
        viewModel: root.viewModel
    }
}
