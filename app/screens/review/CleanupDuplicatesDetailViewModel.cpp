/*
 * Holds the duplicate review's sets, their filtered view and the list model QML reads, and maps
 * the list's row-based actions onto those sets. reload rebuilds every set from the provider, then
 * refilters and recomputes the summary. setFilteredGroups keeps the filtered vector and the list
 * model in step and signals only when the list turns empty or non-empty. Row lookups go through
 * the list model, so rows follow its order.
 */
#include "CleanupDuplicatesDetailViewModel.h"

#include "DuplicateGroupListModel.h"

#include <QCoreApplication>

CleanupDuplicatesDetailViewModel::CleanupDuplicatesDetailViewModel(QObject* parent)
    : ReviewDetailViewModel(QStringLiteral("duplicate files"), parent)
    , m_groupList(new DuplicateGroupListModel(this))
{
    // Chips are flagged before any data arrives, so they all start out clean.
    updateFilterCleanFlags();
}

CleanupDuplicatesDetailViewModel::CleanupDuplicatesDetailViewModel(const CleanupDataProviding& provider,
                                                                   bool selectAllByDefault, QObject* parent)
    : CleanupDuplicatesDetailViewModel(parent)
{
    // Set before start runs, so it is in place for the first build.
    m_selectAllByDefault = selectAllByDefault;
    start(provider);
}

CleanupDuplicatesDetailViewModel::~CleanupDuplicatesDetailViewModel() = default;

void CleanupDuplicatesDetailViewModel::reload()
{
    // Without a provider nothing is rebuilt and the current sets stay.
    if (!provider())
        return;
    // The earlier selection is not kept: the sets are built afresh with the default selection.
    m_groups = makeDuplicateGroupViewModels(provider()->duplicateGroups(), m_selectAllByDefault);
    setFilteredGroups(applyFilter(m_groups));
    updateSelectionSummary();
}

Publisher<int> CleanupDuplicatesDetailViewModel::versionPublisher(const CleanupDataProviding& provider) const
{
    return provider.duplicateVersionPublisher();
}

void CleanupDuplicatesDetailViewModel::setFilteredGroups(DuplicateGroupList groups)
{
    // showsEmptyState depends only on emptiness, so the signal fires only when emptiness flips.
    const bool wasEmpty = m_filteredGroups.empty();
    m_filteredGroups = groups;
    m_groupList->setGroups(std::move(groups));
    if (wasEmpty != m_filteredGroups.empty())
        emit filteredGroupsChanged();
}

const DuplicateGroupList& CleanupDuplicatesDetailViewModel::visibleGroups() const
{
    // An empty filtered list falls back to all sets; under a kind with no sets, select-all
    // therefore acts on every set.
    return m_filteredGroups.empty() ? m_groups : m_filteredGroups;
}

bool CleanupDuplicatesDetailViewModel::areAllSelected(const DuplicateGroupList& groups)
{
    return std::all_of(groups.begin(), groups.end(), [](const auto& group) { return group->isSelected(); });
}

QString CleanupDuplicatesDetailViewModel::emptyTitle() const
{
    if (m_activeFilter.isAll())
        return QCoreApplication::translate("CleanupReview", "No duplicate files found");
    // The kind's name from title fills the message.
    return QCoreApplication::translate("CleanupReview", "No %1 duplicates found").arg(title(*m_activeFilter.category));
}

QString CleanupDuplicatesDetailViewModel::emptyImageName() const
{
    if (m_activeFilter.isAll())
        return QStringLiteral("cleanup_duplicate_empty_all");
    switch (*m_activeFilter.category) {
    case DuplicateFileCategory::video: return QStringLiteral("cleanup_duplicate_empty_video");
    case DuplicateFileCategory::image: return QStringLiteral("cleanup_duplicate_empty_images");
    case DuplicateFileCategory::document: return QStringLiteral("cleanup_duplicate_empty_documents");
    case DuplicateFileCategory::audio: return QStringLiteral("cleanup_duplicate_empty_music");
    // other falls out of the switch and shares the default image below.
    case DuplicateFileCategory::other: break;
    }
    return QStringLiteral("cleanup_duplicate_empty_other");
}

void CleanupDuplicatesDetailViewModel::toggleGroupAt(int row)
{
    if (DuplicateGroupViewModel* group = m_groupList->groupAt(row))
        toggleGroup(*group);
}

void CleanupDuplicatesDetailViewModel::toggleFileAt(int row, int fileIndex)
{
    DuplicateGroupViewModel* group = m_groupList->groupAt(row);
    // A missing row or a file index outside the set's files does nothing.
    if (!group || fileIndex < 0 || fileIndex >= int(group->files().size()))
        return;
    toggleFile(*group, std::size_t(fileIndex));
}

void CleanupDuplicatesDetailViewModel::toggleExpandedAt(int row)
{
    DuplicateGroupViewModel* group = m_groupList->groupAt(row);
    if (!group)
        return;
    group->setExpanded(!group->isExpanded());
    // Only this row is announced, since expanding changes no selection.
    m_groupList->rowChanged(*group);
}
