/*
 * Builds, filters and labels the large/old review. The provider constructor delegates to the page
 * constructor, which creates the group list model and shows the initial chips, and then calls the
 * base class's start with the provider. reload makes one shared group per category from
 * largeAndOldCategories, filters them into m_filteredGroups and the list model, and then refreshes
 * the selection and the chips. Chip clicks and row opens both go through selectFilter. The
 * empty-state title and image depend on the active filter.
 */
#include "CleanupLargeOldDetailViewModel.h"

#include "LargeOldGroupListModel.h"

#include <QCoreApplication>

CleanupLargeOldDetailViewModel::CleanupLargeOldDetailViewModel(QObject* parent)
    : ReviewDetailViewModel(QStringLiteral("large/old files"), parent)
    , m_groupList(new LargeOldGroupListModel(this))
{
    // No groups exist yet, so every chip is flagged clean.
    updateFilterCleanFlags();
}

CleanupLargeOldDetailViewModel::CleanupLargeOldDetailViewModel(const CleanupDataProviding& provider, QObject* parent)
    : CleanupLargeOldDetailViewModel(parent)
{
    start(provider);
}

CleanupLargeOldDetailViewModel::~CleanupLargeOldDetailViewModel() = default;

std::shared_ptr<LargeOldGroupViewModel> CleanupLargeOldDetailViewModel::makeGroup(
    LargeAndOldFileCategory category) const
{
    const std::string_view raw = rawValue(category);
    // An empty list that serves both when there is no provider and when no provider group matches
    // the category.
    static const std::vector<FileEntry> none;
    const std::vector<FileEntry>* files = &none;
    if (!provider())
        return std::make_shared<LargeOldGroupViewModel>(std::string(raw), displayInfo(category).title, category, none);
    // The first provider group with a matching id is used.
    for (const GroupedCleanupSnapshot::Group& group : provider()->largeOldGroups()) {
        if (group.id == raw) {
            files = &group.files;
            break;
        }
    }
    return std::make_shared<LargeOldGroupViewModel>(std::string(raw), displayInfo(category).title, category, *files);
}

void CleanupLargeOldDetailViewModel::reload()
{
    LargeOldGroupList groups;
    for (const LargeAndOldFileCategory category : largeAndOldCategories())
        groups.push_back(makeGroup(category));
    // The old group objects are replaced, so the file selection does not survive a reload.
    m_groups = std::move(groups);
    setFilteredGroups(applyFilter(m_groups));
    updateSelectionSummary();
    updateFilterCleanFlags();
}

Publisher<int> CleanupLargeOldDetailViewModel::versionPublisher(const CleanupDataProviding& provider) const
{
    return provider.largeOldVersionPublisher();
}

void CleanupLargeOldDetailViewModel::setFilteredGroups(LargeOldGroupList groups)
{
    // Both the stored list and the model get the groups. The flag tells the model a single
    // category is shown.
    m_filteredGroups = groups;
    m_groupList->setGroups(std::move(groups), !m_activeFilter.isAll());
    emit groupsChanged();
}

LargeOldGroupList CleanupLargeOldDetailViewModel::applyFilter(const LargeOldGroupList& groups) const
{
    // Under All the same group pointers come back unfiltered.
    if (m_activeFilter.isAll())
        return groups;
    LargeOldGroupList shown;
    for (const auto& group : groups) {
        if (group->category() == *m_activeFilter.category)
            shown.push_back(group);
    }
    return shown;
}

void CleanupLargeOldDetailViewModel::selectFilter(const LargeOldFilterButtonID& filter)
{
    m_activeFilter = filter;
    filterPanel()->setActiveId(filter.description());
    setFilteredGroups(applyFilter(m_groups));
    emit activeFilterChanged();
    updateSelectionSummary();
}

void CleanupLargeOldDetailViewModel::updateFilterCleanFlags()
{
    // There is one slot per category, indexed by the category's enum value. A slot stays empty
    // when no group has that category.
    std::vector<std::optional<std::int64_t>> totals(largeAndOldCategories().size());
    for (const auto& group : m_groups) {
        auto& total = totals[std::size_t(group->category())];
        total = total.value_or(0) + group->totalSizeBytes();
    }
    // An empty slot counts as zero.
    const bool everyTotalZero = std::all_of(totals.begin(), totals.end(), [](const auto& total) {
        return total.value_or(0) == 0;
    });
    std::vector<LargeOldFilterButtonModel> updated = m_filters;
    for (LargeOldFilterButtonModel& chip : updated)
        chip.isClean = chip.id.isAll() ? everyTotalZero : totals[std::size_t(*chip.id.category)].value_or(0) == 0;
    m_filters = std::move(updated);
    // The base shows the chips with the active one marked.
    showFilters(m_filters, m_activeFilter);
}

void CleanupLargeOldDetailViewModel::filterTapped(const QString& id)
{
    if (const std::optional<LargeOldFilterButtonID> filter = filterWithId(m_filters, id))
        selectFilter(*filter);
}

bool CleanupLargeOldDetailViewModel::showsEmptyState() const
{
    // With no groups shown, the empty state always shows.
    if (m_filteredGroups.empty())
        return true;
    // Under All with groups present, the empty state never shows, even when every group has no
    // files.
    if (m_activeFilter.isAll())
        return false;
    return std::all_of(m_filteredGroups.begin(), m_filteredGroups.end(),
                       [](const auto& group) { return group->files().empty(); });
}

QString CleanupLargeOldDetailViewModel::emptyTitle() const
{
    if (m_activeFilter.isAll())
        return QCoreApplication::translate("CleanupReview", "No Large or Old Files Found");
    return QCoreApplication::translate("CleanupReview", "No %1 Files Found").arg(title(*m_activeFilter.category));
}

QString CleanupLargeOldDetailViewModel::emptyImageName() const
{
    if (m_activeFilter.isAll())
        return QStringLiteral("largeold_empty_document");
    switch (*m_activeFilter.category) {
    case LargeAndOldFileCategory::video: return QStringLiteral("largeold_empty_video");
    case LargeAndOldFileCategory::image: return QStringLiteral("largeold_empty_image");
    case LargeAndOldFileCategory::document: return QStringLiteral("largeold_empty_document");
    case LargeAndOldFileCategory::archive: return QStringLiteral("largeold_empty_archive");
    // The `other` case falls through to the default image after the switch.
    case LargeAndOldFileCategory::other: break;
    }
    return QStringLiteral("largeold_empty_other");
}

void CleanupLargeOldDetailViewModel::openGroupAt(int row)
{
    if (LargeOldGroupViewModel* group = m_groupList->groupAt(row))
        selectFilter(LargeOldFilterButtonID::of(group->category()));
}

void CleanupLargeOldDetailViewModel::toggleGroupAt(int row)
{
    if (LargeOldGroupViewModel* group = m_groupList->groupAt(row))
        toggleGroup(*group);
}

void CleanupLargeOldDetailViewModel::toggleFileAt(int row, int fileIndex)
{
    LargeOldGroupViewModel* group = m_groupList->groupAt(row);
    // A row with no group, or a file index outside that group's files, is ignored.
    if (!group || fileIndex < 0 || fileIndex >= int(group->files().size()))
        return;
    toggleFile(std::size_t(fileIndex), *group);
}
