pragma ComponentBehavior: Bound

import QtQuick
import Vuruvizid.Review

// The duplicates review's list: "Select All" over the sets of the chosen
// kind, or the empty state when the kind has none.
Item {
    id: root

    required property CleanupDuplicatesDetailViewModel viewModel
    property string showInFolderTitle: qsTr("Show in Folder")

    signal revealRequested(string path)

    Column {
        anchors.fill: parent
        spacing: 12
        visible: !root.viewModel.showsEmptyState

        CleanupDetailContentSelectAll {
            objectName: "duplicatesSelectAll"
            width: parent.width
            isOn: root.viewModel.isAllSelected
            onToggle: root.viewModel.toggleSelectAll()
        }
        ListView {
            id: groups
            objectName: "duplicatesGroupList"
            width: parent.width
            height: Math.min(460, parent.height - 50)
            clip: true
            spacing: 8
            reuseItems: false
            model: root.viewModel.groupList
            delegate: CleanupDuplicateGroupBlock {
                width: groups.width
                showInFolderTitle: root.showInFolderTitle
                onGroupCheckChanged: root.viewModel.toggleGroupAt(index)
                onToggleExpand: root.viewModel.toggleExpandedAt(index)
                onFileToggled: fileIndex => root.viewModel.toggleFileAt(index, fileIndex)
                onRevealRequested: path => root.revealRequested(path)
            }
        }
    }

    CleanupDuplicatesEmptyCategoryView {
        anchors.fill: parent
        anchors.topMargin: 80
        visible: root.viewModel.showsEmptyState
        title: root.viewModel.emptyTitle
        imageName: root.viewModel.emptyImageName
    }
}
