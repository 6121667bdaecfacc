/*
 * Builds the junk review's state from the provider. Each reload turns the provider's junk groups
 * into one view model per JunkFileCategory, re-flags the filter chips from the new sizes, calls
 * forceSelectAll and emits groupsChanged. The constructor routes the panel's chip clicks into
 * selectFilter, applies the initial filter, listens for the host's fixEnded, reloads once, and
 * then binds so that later provider versions reload again. The active filter resolves to at most
 * one group through activeGroup, and the description, empty-state and folder-list helpers all read
 * through it. Under the All filter that lookup returns nothing.
 */
#include "CleanupJunkDetailViewModel.h"
#include "screens/review/ReviewLog.h"

#include "JunkDisplayInfo.h"
#include "JunkReviewTexts.h"
#include "ReviewHost.h"
#include "ReviewReloadBinding.h"

#include "engine/logging/DashboardLogger.h"

#include <algorithm>
#include <limits>
#include <map>
#include <memory>

CleanupJunkDetailViewModel::CleanupJunkDetailViewModel(const CleanupDataProviding& provider,
                                                       JunkFilterButtonID initialFilter, ReviewHost* host,
                                                       QObject* parent)
    : QObject(parent)
    , m_provider(provider)
    , m_host(host)
    , m_filterPanel(new FilterPanelModel(this))
    , m_groupsModel(new JunkGroupListModel(this))
    , m_subgroupsModel(new JunkSubgroupListModel(this))
{
    // The panel reports a chip by its description string. The QString overload turns it back into
    // a filter and ignores ids that do not parse.
    m_filterPanel->setOnChange([this](const QString& id) { selectFilter(id); });
    // An All initial filter keeps the member's default, JunkFilterButtonID::all().
    if (!initialFilter.isAll())
        m_activeFilter = initialFilter;
    // The panel's active chip follows m_activeFilter, whichever branch above ran.
    m_filterPanel->setActiveId(m_activeFilter.description());
    // The host is optional. Without one, fixEnded is never connected, so onFixEnded cannot run.
    if (m_host)
        connect(m_host, &ReviewHost::fixEnded, this, &CleanupJunkDetailViewModel::onFixEnded);
    // The first build runs directly here. bind only hooks later versions of the provider's junk
    // data to reload.
    reload();
    bind();
}

CleanupJunkDetailViewModel::~CleanupJunkDetailViewModel() = default;

std::vector<JunkGroupViewModel> CleanupJunkDetailViewModel::makeGroups(
    const std::vector<GroupedCleanupSnapshot::Group>& groups)
{
    std::vector<JunkGroupViewModel> made;
    // The result has one entry per category, in allCases order, even when the provider sent no
    // group for that category.
    for (JunkFileCategory category : allCases<JunkFileCategory>())
        made.push_back(makeGroup(category, groups));
    return made;
}

JunkGroupViewModel CleanupJunkDetailViewModel::makeGroup(JunkFileCategory category,
                                                         const std::vector<GroupedCleanupSnapshot::Group>& groups)
{
    const std::string id(rawValue(category));
    // find_if stops at the first id match. A category the provider lacks gets end() here and ends
    // up with no folders.
    const auto found = std::find_if(groups.begin(), groups.end(),
                                    [&](const GroupedCleanupSnapshot::Group& group) { return group.id == id; });
    const JunkDisplayInfo info = displayInfo(category);
    std::vector<JunkSubgroupViewModel> subgroups;
    // Each folder kind's texts are translated once, not once per folder, and
    // shared by its folders: a large scan lists a hundred thousand folders of
    // some ten kinds.
    std::map<JunkFileGroup, std::shared_ptr<const JunkSubgroupTexts>> folderTexts;
    // A matching group whose subgroups are absent also yields an empty group; it is not skipped.
    if (found != groups.end() && found->subgroups) {
        subgroups.reserve(found->subgroups->size());
        for (const GroupedCleanupSnapshot::Group::Subgroup& subgroup : *found->subgroups) {
            // A folder kind the clean cannot name is neither counted nor
            // offered: selecting it would promise a deletion that never comes.
            const std::optional<JunkFileGroup> kind = fromRawValue<JunkFileGroup>(subgroup.id);
            if (!kind) {
                logReview(QStringLiteral("🟡 Skipped unknown junk subgroup: ") + QString::fromStdString(subgroup.id));
                continue;
            }
            // The first folder of a kind builds the shared texts, and later folders of that kind
            // reuse them. For example, 500 folders of one kind hold one JunkSubgroupTexts between
            // them.
            auto texts = folderTexts.find(*kind);
            if (texts == folderTexts.end())
                texts = folderTexts
                            .emplace(*kind, std::make_shared<const JunkSubgroupTexts>(
                                                JunkSubgroupTexts{subgroup.id, displayInfo(*kind)}))
                            .first;
            // Each folder row keeps its own count and size, next to the shared texts.
            subgroups.emplace_back(texts->second, subgroup.count, subgroup.totalSizeBytes);
        }
    }
    // The title, description and icon come from the category's display info whether or not the
    // provider had a group.
    JunkGroupViewModel group(id, info.title, info.description, info.icon);
    group.setSubgroups(std::move(subgroups));
    return group;
}

void CleanupJunkDetailViewModel::reload()
{
    // The whole list is replaced, so per-row selection from before the reload is gone.
    m_groups = makeGroups(m_provider.junkGroups());
    // Chips are re-flagged from the new sizes before the selection is reset and the view is told.
    updateFilterCleanFlags();
    forceSelectAll();
    emit groupsChanged();
}

void CleanupJunkDetailViewModel::bind()
{
    // The subscription is held in m_cancellables, so it lives as long as this object and its
    // captured `this`.
    m_cancellables.push_back(bindReloads(this, m_provider.junkVersionPublisher(), [this] { reload(); }));
}

// Switching the filter changes neither the groups nor the selection. groupsChanged still fires
// because showsEmptyState is notified by it and depends on the active group.
void CleanupJunkDetailViewModel::selectFilter(JunkFilterButtonID id)
{
    m_activeFilter = id;
    m_filterPanel->setActiveId(id.description());
    updateSelectionSummary();
    emit activeFilterChanged();
    emit groupsChanged();
}

void CleanupJunkDetailViewModel::selectFilter(const QString& id)
{
    if (const std::optional<JunkFilterButtonID> filter = JunkFilterButtonID::fromDescription(id))
        selectFilter(*filter);
}

// Returns pointers into `groups`, valid only until that vector changes; reload replaces m_groups.
// Under All every group is kept; under a category only the group whose id matches it.
std::vector<const JunkGroupViewModel*> CleanupJunkDetailViewModel::applyFilter(
    const std::vector<JunkGroupViewModel>& groups) const
{
    std::vector<const JunkGroupViewModel*> shown;
    const std::optional<JunkFileCategory> category = m_activeFilter.junkCategory();
    for (const JunkGroupViewModel& group : groups) {
        if (!category || group.id() == rawValue(*category))
            shown.push_back(&group);
    }
    return shown;
}

void CleanupJunkDetailViewModel::updateFilterCleanFlags()
{
    // Sizes are summed per category parsed from the group ids. A group whose id does not parse is
    // left out.
    std::map<JunkFileCategory, std::int64_t> bytes;
    for (const JunkGroupViewModel& group : m_groups) {
        if (const std::optional<JunkFileCategory> category = fromRawValue<JunkFileCategory>(group.id()))
            bytes[*category] += group.totalSizeBytes();
    }
    // all_of over an empty map is true, so with no parsable groups the All chip counts as clean.
    const bool allClean = std::all_of(bytes.begin(), bytes.end(), [](const auto& entry) { return entry.second == 0; });
    for (JunkFilterButtonModel& chip : m_filters) {
        const std::optional<JunkFileCategory> category = chip.id.junkCategory();
        if (!category) {
            chip.isClean = allClean;
            continue;
        }
        const auto entry = bytes.find(*category);
        // A category with no group, or with zero bytes, is clean.
        chip.isClean = entry == bytes.end() || entry->second == 0;
    }
    // The whole chip list is rebuilt and handed to the panel on every call.
    std::vector<FilterChip> chips;
    for (const JunkFilterButtonModel& chip : m_filters)
        chips.push_back(chip.chip());
    m_filterPanel->setChips(std::move(chips));
}

JunkGroupViewModel* CleanupJunkDetailViewModel::activeGroup()
{
    // Shares the const lookup. The cast only removes the const that std::as_const added.
    return const_cast<JunkGroupViewModel*>(std::as_const(*this).activeGroup());
}

const JunkGroupViewModel* CleanupJunkDetailViewModel::activeGroup() const
{
    // The All filter has no category, so the description is empty and the selection and
    // empty-state flags are false under All.
    const std::optional<JunkFileCategory> category = m_activeFilter.junkCategory();
    if (!category)
        return nullptr;
    for (const JunkGroupViewModel& group : m_groups) {
        if (group.id() == rawValue(*category))
            return &group;
    }
    return nullptr;
}

QString CleanupJunkDetailViewModel::activeGroupDescription() const
{
    const JunkGroupViewModel* group = activeGroup();
    return group ? group->description() : QString();
}

bool CleanupJunkDetailViewModel::activeGroupFullySelected() const
{
    const JunkGroupViewModel* group = activeGroup();
    return group && isGroupFullySelected(*group);
}

bool CleanupJunkDetailViewModel::showsEmptyState() const
{
    const JunkGroupViewModel* group = activeGroup();
    // The empty state shows only for a category whose group has no folders, never under All.
    return group && group->subgroups().empty();
}

QString CleanupJunkDetailViewModel::emptyTitle() const
{
    return CleanupJunkEmptyCategoryViewModel{m_activeFilter}.title();
}

QString CleanupJunkDetailViewModel::emptyPicture() const
{
    return CleanupJunkEmptyCategoryViewModel{m_activeFilter}.picture();
}

int CleanupJunkDetailViewModel::selectedCountForView() const
{
    // Clamps the 64-bit count for QML. For example, 3,000,000,000 files show as 2147483647.
    return int(std::min<std::int64_t>(m_selectedCount, std::numeric_limits<int>::max()));
}

void CleanupJunkDetailViewModel::publish()
{
    m_groupsModel->show(m_groups);
    const JunkGroupViewModel* group = activeGroup();
    // Under All there is no active group, so the folder list is cleared.
    m_subgroupsModel->show(group ? group->subgroups() : std::vector<JunkSubgroupViewModel>{});
}

void CleanupJunkDetailViewModel::backOneStep() const
{
    // m_host is a QPointer and reads null once the host is destroyed, so the call is then skipped.
    if (m_host)
        m_host->backOneStep();
}

void CleanupJunkDetailViewModel::setUpdating(bool updating)
{
    // Repeated values emit nothing.
    if (updating == m_isUpdating)
        return;
    m_isUpdating = updating;
    emit isUpdatingChanged();
}
