/*
 * View model for the duplicates review. It builds group view models from the provider's duplicate
 * groups, keeps a filtered copy for the list model, and turns QML's row, file and chip indices
 * into toggles and filter changes. The constructor loads once and then subscribes to the
 * provider's duplicate version, queuing a reload each time the version changes. An empty filtered
 * list makes visibleGroups fall back to all groups.
 */
#include "CleanupDuplicatesDetailViewModel.h"

#include "DuplicateGroupListModel.h"

#include <QCoreApplication>
#include <QMetaObject>

CleanupDuplicatesDetailViewModel::CleanupDuplicatesDetailViewModel(const CleanupDataProviding& provider,
                                                                   bool selectAllByDefault, QObject* parent)
    : QObject(parent)
    , m_selectAllByDefault(selectAllByDefault)
    , m_provider(provider)
    , m_groupList(new DuplicateGroupListModel(this))
{
    // reload runs before bind, so the lists are filled before the subscription can queue anything.
    reload();
    bind();
}

CleanupDuplicatesDetailViewModel::~CleanupDuplicatesDetailViewModel() = default;

void CleanupDuplicatesDetailViewModel::reload()
{
    // selectAllByDefault goes into every rebuild. The filter and the selection summary are then
    // recomputed from the new groups, in that order.
    m_groups = makeDuplicateGroupViewModels(m_provider.duplicateGroups(), m_selectAllByDefault);
    setFilteredGroups(applyFilter(m_groups));
    updateSelectionSummary();
}

void CleanupDuplicatesDetailViewModel::bind()
{
    // The publisher answers at once with its current value; the reload it
    // asks for runs on the next turn of the event loop, and not at all once
    // this object is gone (the queued call is bound to it).
    m_versionSubscription = m_provider.duplicateVersionPublisher().subscribe([this](const int& version) {
        // A repeated version, such as the subscription's immediate answer matching the last one
        // seen, triggers no reload.
        if (m_lastVersion == version)
            return;
        m_lastVersion = version;
        QMetaObject::invokeMethod(this, [this] { reload(); }, Qt::QueuedConnection);
    });
}

void CleanupDuplicatesDetailViewModel::setFilteredGroups(DuplicateGroupList groups)
{
    // filteredGroupsChanged fires only when emptiness flips. Going from 3 groups to 2 emits
    // nothing, while going from 3 to 0 does. The list model gets the groups either way.
    const bool wasEmpty = m_filteredGroups.empty();
    // A copy is kept here because the argument is moved into the list model next.
    m_filteredGroups = groups;
    m_groupList->setGroups(std::move(groups));
    if (wasEmpty != m_filteredGroups.empty())
        emit filteredGroupsChanged();
}

const DuplicateGroupList& CleanupDuplicatesDetailViewModel::visibleGroups() const
{
    return m_filteredGroups.empty() ? m_groups : m_filteredGroups;
}

bool CleanupDuplicatesDetailViewModel::areAllSelected(const DuplicateGroupList& groups)
{
    // An empty list counts as all selected, because std::all_of is true on no elements.
    return std::all_of(groups.begin(), groups.end(), [](const auto& group) { return group->isSelected(); });
}

QVariantList CleanupDuplicatesDetailViewModel::filterChips() const
{
    QVariantList chips;
    // One map per chip for QML. A chip is active when its id equals the active filter.
    for (const DuplicateFilterButtonModel& chip : m_filters) {
        chips.push_back(QVariantMap{
            {QStringLiteral("text"), chip.text},
            {QStringLiteral("icon"), chip.icon},
            {QStringLiteral("iconActive"), chip.iconActive},
            {QStringLiteral("iconClean"), chip.iconClean},
            {QStringLiteral("isClean"), chip.isClean},
            {QStringLiteral("isActive"), chip.id == m_activeFilter},
        });
    }
    return chips;
}

int CleanupDuplicatesDetailViewModel::activeFilterIndex() const
{
    for (std::size_t index = 0; index < m_filters.size(); ++index) {
        if (m_filters[index].id == m_activeFilter)
            return int(index);
    }
    // 0, the first chip, when no chip matches the active filter.
    return 0;
}

QString CleanupDuplicatesDetailViewModel::emptyTitle() const
{
    if (m_activeFilter.isAll())
        return QCoreApplication::translate("CleanupReview", "No duplicate files found");
    // The category's title fills %1.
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
    // other falls through to the default picture after the switch.
    case DuplicateFileCategory::other: break;
    }
    return QStringLiteral("cleanup_duplicate_empty_other");
}

void CleanupDuplicatesDetailViewModel::selectFilterAt(int index)
{
    // An index outside the chips is ignored.
    if (index >= 0 && index < int(m_filters.size()))
        selectFilter(m_filters[std::size_t(index)].id);
}

void CleanupDuplicatesDetailViewModel::toggleGroupAt(int row)
{
    // A row with no group is ignored.
    if (DuplicateGroupViewModel* group = m_groupList->groupAt(row))
        toggleGroup(*group);
}

void CleanupDuplicatesDetailViewModel::toggleFileAt(int row, int fileIndex)
{
    DuplicateGroupViewModel* group = m_groupList->groupAt(row);
    // Both the row and the file index are checked before toggling.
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
    // Expansion is stored on the group, so rowChanged is needed for the list model to report that
    // row as changed.
    m_groupList->rowChanged(*group);
}
