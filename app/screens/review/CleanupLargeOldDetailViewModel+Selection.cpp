/*
 * Selection logic for the large/old review. Toggles set flags on the shared group objects, and a
 * group's flag follows whether all of its files are selected. Every change ends in
 * updateSelectionSummary, which recomputes the select-all state from the visible non-empty groups,
 * refreshes the group list, emits selectionChanged and re-flags the chips. Select-all and group
 * toggles act only on groups visible under the current filter.
 */
#include "CleanupLargeOldDetailViewModel.h"
#include "screens/review/ReviewLog.h"

#include "LargeOldGroupListModel.h"

#include "engine/logging/DashboardLogger.h"

LargeOldGroupList CleanupLargeOldDetailViewModel::visibleGroupsWithFiles() const
{
    LargeOldGroupList visible;
    // Under All this reads m_groups, otherwise m_filteredGroups. Both hold the same shared group
    // objects.
    for (const auto& group : m_activeFilter.isAll() ? m_groups : m_filteredGroups) {
        if (!group->files().empty())
            visible.push_back(group);
    }
    return visible;
}

void CleanupLargeOldDetailViewModel::updateSelectionSummary()
{
    const LargeOldGroupList visible = visibleGroupsWithFiles();
    // With no visible group holding files, select-all reads off, never vacuously on.
    setSelectionSummary(!visible.empty() && std::all_of(visible.begin(), visible.end(), [](const auto& group) {
        return group->isSelected();
    }));
    m_groupList->groupsChanged();
    emit selectionChanged();
    updateFilterCleanFlags();
}

void CleanupLargeOldDetailViewModel::setGroupSelection(LargeOldGroupViewModel& group, bool selected)
{
    group.setSelectedFlag(selected);
    // Each file follows the group's new state by index.
    for (std::size_t index = 0; index < group.files().size(); ++index)
        group.file(index).setSelected(selected);
}

void CleanupLargeOldDetailViewModel::toggleSelectAll()
{
    const LargeOldGroupList visible = visibleGroupsWithFiles();
    if (visible.empty()) {
        setAllSelected(false);
        emit selectionChanged();
        logReview(QStringLiteral("🔘 Select All skipped: no selectable groups"));
        return;
    }
    // For example, with two visible groups of which one is selected, allSelected is false and both
    // become selected. When both are already selected, both are cleared.
    const bool allSelected =
        std::all_of(visible.begin(), visible.end(), [](const auto& group) { return group->isSelected(); });
    const bool selected = !allSelected;
    // One summary for the whole selection: a summary walks every file.
    for (const auto& group : visible)
        setGroupSelection(*group, selected);
    logReview((selected ? QStringLiteral("🟢 ON") : QStringLiteral("⚪️ OFF")) + QStringLiteral(" Select All → ")
        + QString::number(visible.size()) + QStringLiteral(" groups"));
    updateSelectionSummary();
}

void CleanupLargeOldDetailViewModel::toggleGroup(LargeOldGroupViewModel& group)
{
    const bool wasSelected = group.isSelected();
    setGroupSelection(group, !wasSelected);
    updateSelectionSummary();
    logReview((wasSelected ? QStringLiteral("⚪️ Deselect") : QStringLiteral("🟢 Select")) + QStringLiteral(" group: ")
        + QString::fromStdString(group.id()));
}

void CleanupLargeOldDetailViewModel::toggleFile(std::size_t fileIndex, LargeOldGroupViewModel& group)
{
    LargeOldFileViewModel& file = group.file(fileIndex);
    file.setSelected(!file.isSelected());
    // The group flag follows its files. Clearing one of five files clears the flag; selecting the
    // last one sets it.
    group.setSelectedFlag(group.allFilesSelected());
    logReview((file.isSelected() ? QStringLiteral("✅") : QStringLiteral("❌")) + QStringLiteral(" Toggled file: ")
        + file.fileName() + QStringLiteral(" in group ") + QString::fromStdString(group.id()));
    updateSelectionSummary();
}
