/*
 * Narrows the duplicate sets to the chosen file kind and marks each filter chip clean when no set
 * of its kind still holds files. Selecting a filter refilters and refreshes the panel, then
 * updates the summary, which in turn recomputes the clean flags.
 */
#include "CleanupDuplicatesDetailViewModel.h"

void CleanupDuplicatesDetailViewModel::selectFilter(const DuplicateFilterButtonID& filter)
{
    // Stored before applyFilter runs, because applyFilter reads it.
    m_activeFilter = filter;
    filterPanel()->setActiveId(filter.description());
    setFilteredGroups(applyFilter(m_groups));
    emit activeFilterChanged();
    updateSelectionSummary();
}

void CleanupDuplicatesDetailViewModel::filterTapped(const QString& id)
{
    // An id that matches no chip leaves the filter unchanged.
    if (const std::optional<DuplicateFilterButtonID> filter = filterWithId(m_filters, id))
        selectFilter(*filter);
}

DuplicateGroupList CleanupDuplicatesDetailViewModel::applyFilter(const DuplicateGroupList& groups) const
{
    // The all filter returns the input as it is, so only a filter with a kind reaches the category
    // dereference below.
    if (m_activeFilter.isAll())
        return groups;
    DuplicateGroupList shown;
    for (const auto& group : groups) {
        if (group->category() == *m_activeFilter.category)
            shown.push_back(group);
    }
    return shown;
}

void CleanupDuplicatesDetailViewModel::updateFilterCleanFlags()
{
    std::vector<DuplicateFilterButtonModel> updated;
    updated.reserve(m_filters.size());
    for (const DuplicateFilterButtonModel& chip : m_filters)
        updated.push_back(filterWithCleanFlag(chip));
    // The chips are replaced as a whole and shown again with the active filter marked.
    m_filters = std::move(updated);
    showFilters(m_filters, m_activeFilter);
}

// The flag counts files, not bytes: a set still holding its kept copy keeps
// its kind's chip from being clean.
DuplicateFilterButtonModel CleanupDuplicatesDetailViewModel::filterWithCleanFlag(
    const DuplicateFilterButtonModel& chip) const
{
    DuplicateFilterButtonModel flagged = chip;
    flagged.isClean = std::none_of(m_groups.begin(), m_groups.end(), [&](const auto& group) {
        return !group->files().empty() && (chip.id.isAll() || group->category() == *chip.id.category);
    });
    return flagged;
}
