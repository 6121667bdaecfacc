pragma ComponentBehavior: Bound

import QtQuick
import Vuruvizid.Review

// The junk review's list: in the All view the "Select All" row and the five
// category rows; for a category its description card, then its "Select
// All" row and folder rows, or its empty state.
Flickable {
    id: root

    required property CleanupJunkDetailViewModel viewModel

    clip: true
    contentWidth: width
    contentHeight: content.implicitHeight
    boundsBehavior: Flickable.StopAtBounds

    Column {
        id: content
        width: root.width
        spacing: 8

        Column {
            width: parent.width
            spacing: 8
            visible: root.viewModel.showsAll

            CleanupDetailContentSelectAll {
                objectName: "junkSelectAll"
                isOn: root.viewModel.isAllSelected
                onToggle: root.viewModel.toggleSelectAllFromView()
            }
            Repeater {
                model: root.viewModel.groupsModel
                delegate: CleanupJunkGroupBlock {
                    required property int index
                    required property string groupId
                    required title
                    required icon
                    required filesText
                    required sizeText
                    required isSelected
                    objectName: "junkGroup_" + groupId
                    width: content.width
                    rowHeaderHeight: 70
                    iconSize: Qt.size(34, 36)
                    onCheck: root.viewModel.toggleGroupAt(index)
                    onTap: root.viewModel.openGroupAt(index)
                }
            }
        }

        Column {
            width: parent.width
            spacing: 8
            visible: !root.viewModel.showsAll

            CleanupJunkGroupDescriptionView {
                width: parent.width
                text: root.viewModel.activeGroupDescription
            }
            CleanupJunkEmptyCategoryView {
                objectName: "junkEmptyState"
                width: parent.width
                visible: root.viewModel.showsEmptyState
                picture: root.viewModel.emptyPicture
                title: root.viewModel.emptyTitle
            }
            CleanupDetailContentSelectAll {
                objectName: "junkCategorySelectAll"
                visible: !root.viewModel.showsEmptyState
                isOn: root.viewModel.activeGroupFullySelected
                onToggle: value => root.viewModel.setActiveGroupSelection(value)
            }
            Repeater {
                model: root.viewModel.subgroupsModel
                delegate: CleanupJunkSubgroupRow {
                    required property int index
                    required property string subgroupId
                    required title
                    required description
                    required icon
                    required filesText
                    required sizeText
                    required isSelected
                    objectName: "junkSubgroup_" + subgroupId
                    width: content.width
                    rowHeight: 70
                    iconSize: Qt.size(28, 28)
                    onTap: root.viewModel.toggleSubgroupAt(index)
                }
            }
        }
    }
}
