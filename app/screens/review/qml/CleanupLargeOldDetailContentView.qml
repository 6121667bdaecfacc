pragma ComponentBehavior: Bound

import QtQuick
import Vuruvizid.Review

// The large-and-old review's list: under "All", a select-all row over the
// five closed category cards (a click on one opens its category); under a
// category, its card open with its files, or the empty state.
Item {
    id: root

    required property CleanupLargeOldDetailViewModel viewModel
    property string showInFolderTitle: qsTr("Show in Folder")

    signal revealRequested(string path)

    Column {
        anchors.fill: parent
        spacing: 6
        visible: !root.viewModel.showsEmptyState

        CleanupDetailContentSelectAll {
            objectName: "largeOldSelectAll"
            visible: root.viewModel.showsAllGroups
            width: parent.width
            isOn: root.viewModel.isAllSelected
            onToggle: root.viewModel.toggleSelectAll()
        }
        ListView {
            id: groups
            objectName: "largeOldGroupList"
            width: parent.width
            height: parent.height - (root.viewModel.showsAllGroups ? 40 : 0)
            clip: true
            spacing: 8
            model: root.viewModel.groupList
            delegate: CleanupLargeOldGroupBlock {
                width: groups.width
                isExpanded: !root.viewModel.showsAllGroups
                showInFolderTitle: root.showInFolderTitle
                onClicked: root.viewModel.openGroupAt(index)
                onGroupCheckChanged: root.viewModel.toggleGroupAt(index)
                onFileToggled: fileIndex => root.viewModel.toggleFileAt(index, fileIndex)
                onRevealRequested: path => root.revealRequested(path)
            }
        }
    }

    CleanupLargeOldEmptyCategoryView {
        anchors.fill: parent
        anchors.topMargin: 86
        visible: root.viewModel.showsEmptyState
        title: root.viewModel.emptyTitle
        imageName: root.viewModel.emptyImageName
    }
}
