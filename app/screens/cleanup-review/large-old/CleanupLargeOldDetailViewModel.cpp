/*
 * View model for the large-and-old review, with one group per category from largeAndOldCategories.
 * Each group is filled from the provider group whose id equals the category's raw value, or is
 * left with no files. A filter shows either every group or only its category's group. Each chip is
 * flagged clean when its category holds zero bytes. The constructor loads and then subscribes to
 * the provider's version, queuing a reload whenever it changes.
 */
#include "CleanupLargeOldDetailViewModel.h"

#include "LargeOldGroupListModel.h"

#include <QCoreApplication>
#include <QMetaObject>

CleanupLargeOldDetailViewModel::CleanupLargeOldDetailViewModel(const CleanupDataProviding& provider, QObject* parent)
    : QObject(parent)
    , m_provider(provider)
    , m_groupList(new LargeOldGroupListModel(this))
{
    reload();
    bind();
}

CleanupLargeOldDetailViewModel::~CleanupLargeOldDetailViewModel() = default;

std::shared_ptr<LargeOldGroupViewModel> CleanupLargeOldDetailViewModel::makeGroup(
    LargeAndOldFileCategory category) const
{
    // Groups are matched by string id and the first match wins. A category with no provider group
    // points at the static empty list.
    const std::string_view raw = rawValue(category);
    // It is static so the pointer taken below stays valid after this call returns.
    static const std::vector<FileEntry> none;
    const std::vector<FileEntry>* files = &none;
    for (const GroupedCleanupSnapshot::Group& group : m_provider.largeOldGroups()) {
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
    // Every category gets a group even without files, so unfiltered the list always has one row
    // per category.
    for (const LargeAndOldFileCategory category : largeAndOldCategories())
        groups.push_back(makeGroup(category));
    m_groups = std::move(groups);
    setFilteredGroups(applyFilter(m_groups));
    updateSelectionSummary();
    // The clean flags come last because they read the freshly built m_groups.
    updateFilterCleanFlags();
}

void CleanupLargeOldDetailViewModel::bind()
{
    // The publisher answers at once with its current value; the reload it
    // asks for runs on the next turn of the event loop, and not at all once
    // this object is gone (the queued call is bound to it).
    m_versionSubscription = m_provider.largeOldVersionPublisher().subscribe([this](const int& version) {
        // A repeated version queues nothing. A new one queues a reload bound to this object.
        if (m_lastVersion == version)
            return;
        m_lastVersion = version;
        QMetaObject::invokeMethod(this, [this] { reload(); }, Qt::QueuedConnection);
    });
}

void CleanupLargeOldDetailViewModel::setFilteredGroups(LargeOldGroupList groups)
{
    // groupsChanged is emitted on every call. The second argument tells the list model whether a
    // single category is shown.
    m_filteredGroups = groups;
    m_groupList->setGroups(std::move(groups), !m_activeFilter.isAll());
    emit groupsChanged();
}

LargeOldGroupList CleanupLargeOldDetailViewModel::applyFilter(const LargeOldGroupList& groups) const
{
    // The All filter returns the groups unchanged.
    if (m_activeFilter.isAll())
        return groups;
    LargeOldGroupList shown;
    for (const auto& group : groups) {
        // With one group per category, this normally keeps exactly one group.
        if (group->category() == *m_activeFilter.category)
            shown.push_back(group);
    }
    return shown;
}

void CleanupLargeOldDetailViewModel::selectFilter(const LargeOldFilterButtonID& filter)
{
    m_activeFilter = filter;
    setFilteredGroups(applyFilter(m_groups));
    // Groups are replaced before the signal, and the summary is recomputed after it, against the
    // new filter.
    emit activeFilterChanged();
    updateSelectionSummary();
}

void CleanupLargeOldDetailViewModel::updateFilterCleanFlags()
{
    // The category's enum value serves as the index, so every value must be below the number of
    // categories.
    std::vector<std::optional<std::int64_t>> totals(largeAndOldCategories().size());
    for (const auto& group : m_groups) {
        auto& total = totals[std::size_t(group->category())];
        // Sizes add up per category, starting from 0 on the first group.
        total = total.value_or(0) + group->totalSizeBytes();
    }
    const bool everyTotalZero = std::all_of(totals.begin(), totals.end(), [](const auto& total) {
        return total.value_or(0) == 0;
    });
    std::vector<LargeOldFilterButtonModel> updated = m_filters;
    for (LargeOldFilterButtonModel& chip : updated)
        chip.isClean = chip.id.isAll() ? everyTotalZero : totals[std::size_t(*chip.id.category)].value_or(0) == 0;
    m_filters = std::move(updated);
    // Emitted on every reload, even when no flag changed.
    emit filtersChanged();
}

QVariantList CleanupLargeOldDetailViewModel::filterChips() const
{
    QVariantList chips;
    for (const LargeOldFilterButtonModel& chip : m_filters) {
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

int CleanupLargeOldDetailViewModel::activeFilterIndex() const
{
    for (std::size_t index = 0; index < m_filters.size(); ++index) {
        if (m_filters[index].id == m_activeFilter)
            return int(index);
    }
    // 0, the first chip, when none matches.
    return 0;
}

bool CleanupLargeOldDetailViewModel::showsEmptyState() const
{
    // With no groups the page shows the empty state. Under All a non-empty list never does, even
    // when every group lacks files. Under a category it does when that category's group has no
    // files.
    if (m_filteredGroups.empty())
        return true;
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
    // All reuses the document picture.
    if (m_activeFilter.isAll())
        return QStringLiteral("largeold_empty_document");
    switch (*m_activeFilter.category) {
    case LargeAndOldFileCategory::video: return QStringLiteral("largeold_empty_video");
    case LargeAndOldFileCategory::image: return QStringLiteral("largeold_empty_image");
    case LargeAndOldFileCategory::document: return QStringLiteral("largeold_empty_document");
    case LargeAndOldFileCategory::archive: return QStringLiteral("largeold_empty_archive");
    // other falls through to the default picture after the switch.
    case LargeAndOldFileCategory::other: break;
    }
    return QStringLiteral("largeold_empty_other");
}

void CleanupLargeOldDetailViewModel::selectFilterAt(int index)
{
    if (index >= 0 && index < int(m_filters.size()))
        selectFilter(m_filters[std::size_t(index)].id);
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
    // Both the row and the file index are checked before toggling.
    if (!group || fileIndex < 0 || fileIndex >= int(group->files().size()))
        return;
    toggleFile(std::size_t(fileIndex), *group);
}
