/*
 * Keeps the junk review's selection in two places: each subgroup's own flag, and
 * m_selectedSubgroupIDs, the set of junk kinds that deletion and the clean use. The totals are
 * recomputed after each change. Group-level actions go through setGroupSelection, which sets the
 * group, its subgroups and the id set together; a subgroup toggle updates its parent group
 * afterwards. Subgroups whose id is not a known JunkFileGroup can be flagged but never enter the
 * id set. Row-based entry points check bounds and, where needed, act on the active group.
 */
#include "CleanupJunkDetailViewModel.h"
#include "screens/review/ReviewLog.h"

#include "engine/logging/DashboardLogger.h"
#include "shared/formatting/Formatting.h"

#include <algorithm>

bool CleanupJunkDetailViewModel::isGroupFullySelected(const JunkGroupViewModel& group)
{
    // A group without subgroups counts by its own flag.
    if (group.subgroups().empty())
        return group.isSelected();
    return std::all_of(group.subgroups().begin(), group.subgroups().end(),
                       [](const JunkSubgroupViewModel& subgroup) { return subgroup.isSelected(); });
}

void CleanupJunkDetailViewModel::updateSelectionSummary()
{
    // 64-bit totals keep large byte sums from overflowing an int.
    std::int64_t files = 0;
    std::int64_t bytes = 0;
    for (const JunkGroupViewModel& group : m_groups) {
        for (const JunkSubgroupViewModel& subgroup : group.subgroups()) {
            if (!subgroup.isSelected())
                continue;
            files += subgroup.fileCount();
            bytes += subgroup.totalSizeBytes();
        }
    }
    // The count is files, not subgroups: two selected subgroups of 10 and 5 files give 15.
    m_selectedCount = files;
    m_selectedSize = formatByteCount(bytes, ByteCountStyle::file);
    // With no groups this is true, since all_of over nothing is true.
    m_isAllSelected = std::all_of(m_groups.begin(), m_groups.end(),
                                  [](const JunkGroupViewModel& group) { return isGroupFullySelected(group); });
    publish();
    emit selectionChanged();
}

void CleanupJunkDetailViewModel::setGroupSelection(std::size_t groupIndex, bool selected)
{
    // Out-of-range indexes are ignored.
    if (groupIndex >= m_groups.size())
        return;
    JunkGroupViewModel& group = m_groups[groupIndex];
    group.setSelected(selected);
    for (JunkSubgroupViewModel& subgroup : group.subgroups()) {
        subgroup.setSelected(selected);
        if (const std::optional<JunkFileGroup> kind = fromRawValue<JunkFileGroup>(subgroup.id())) {
            if (selected)
                m_selectedSubgroupIDs.insert(*kind);
            else
                m_selectedSubgroupIDs.erase(*kind);
        }
    }
    updateSelectionSummary();
}

void CleanupJunkDetailViewModel::toggleSelectAll()
{
    // The direction comes from the flag before the loop, because each setGroupSelection call
    // recomputes m_isAllSelected.
    const bool wasAllSelected = m_isAllSelected;
    for (std::size_t index = 0; index < m_groups.size(); ++index)
        setGroupSelection(index, !wasAllSelected);
    logReview(QString::fromUtf8(wasAllSelected ? "⚪️" : "🟢") + QStringLiteral(" Select All toggled (")
        + QString::fromUtf8(wasAllSelected ? "OFF" : "ON") + QStringLiteral(") — ")
        + QString::number(m_selectedSubgroupIDs.size()) + QStringLiteral(" selected"));
    updateSelectionSummary();
}

void CleanupJunkDetailViewModel::toggleGroup(std::size_t groupIndex)
{
    if (groupIndex >= m_groups.size())
        return;
    // A partly selected group becomes fully selected; only a fully selected group is cleared.
    const bool select = !isGroupFullySelected(m_groups[groupIndex]);
    setGroupSelection(groupIndex, select);
    logReview(QString::fromUtf8(select ? "✅" : "❌") + QStringLiteral(" Toggled group: ")
        + QString::fromStdString(m_groups[groupIndex].id()));
}

void CleanupJunkDetailViewModel::toggleSubgroup(const std::string& subgroupId)
{
    // Acts on the first subgroup with this id and returns, so a duplicate id in a later group is
    // left as it is.
    for (JunkGroupViewModel& group : m_groups) {
        for (JunkSubgroupViewModel& subgroup : group.subgroups()) {
            if (subgroup.id() != subgroupId)
                continue;
            subgroup.setSelected(!subgroup.isSelected());
            if (const std::optional<JunkFileGroup> kind = fromRawValue<JunkFileGroup>(subgroup.id())) {
                const QString raw = QString::fromUtf8(rawValue(*kind));
                if (subgroup.isSelected()) {
                    m_selectedSubgroupIDs.insert(*kind);
                    logReview(QStringLiteral("✅ Selected subgroup: ") + raw);
                } else {
                    m_selectedSubgroupIDs.erase(*kind);
                    logReview(QStringLiteral("❌ Deselected subgroup: ") + raw);
                }
            }
            // Runs after the flip, so the parent's flag reflects the new value.
            updateParentSelection(subgroupId);
            updateSelectionSummary();
            return;
        }
    }
}

void CleanupJunkDetailViewModel::updateParentSelection(const std::string& subgroupId)
{
    for (JunkGroupViewModel& group : m_groups) {
        const auto& subgroups = group.subgroups();
        // The parent is the first group that holds the id; groups without it are skipped.
        if (std::none_of(subgroups.begin(), subgroups.end(),
                         [&](const JunkSubgroupViewModel& subgroup) { return subgroup.id() == subgroupId; }))
            continue;
        group.setSelected(std::all_of(subgroups.begin(), subgroups.end(),
                                      [](const JunkSubgroupViewModel& subgroup) { return subgroup.isSelected(); }));
        return;
    }
}

void CleanupJunkDetailViewModel::forceSelectAll()
{
    for (JunkGroupViewModel& group : m_groups) {
        group.setSelected(true);
        for (JunkSubgroupViewModel& subgroup : group.subgroups()) {
            subgroup.setSelected(true);
            if (const std::optional<JunkFileGroup> kind = fromRawValue<JunkFileGroup>(subgroup.id()))
                m_selectedSubgroupIDs.insert(*kind);
        }
    }
    // The summary is recomputed once at the end, not once per group.
    logReview(QStringLiteral("🟢 Force-selected all subgroups (") + QString::number(m_selectedSubgroupIDs.size())
        + QLatin1Char(')'));
    updateSelectionSummary();
}

void CleanupJunkDetailViewModel::toggleGroupAt(int row)
{
    // toggleGroup checks the upper bound.
    if (row >= 0)
        toggleGroup(std::size_t(row));
}

void CleanupJunkDetailViewModel::openGroupAt(int row)
{
    if (row < 0 || std::size_t(row) >= m_groups.size())
        return;
    // Only a group whose id names a JunkFileCategory opens a filter; any other row does nothing.
    if (const std::optional<JunkFileCategory> category = fromRawValue<JunkFileCategory>(m_groups[std::size_t(row)].id()))
        selectFilter(JunkFilterButtonID::category(*category));
}

void CleanupJunkDetailViewModel::setActiveGroupSelection(bool selected)
{
    const JunkGroupViewModel* group = activeGroup();
    // The pointer difference gives the active group's index in m_groups.
    if (group)
        setGroupSelection(std::size_t(group - m_groups.data()), selected);
}

void CleanupJunkDetailViewModel::toggleSubgroupAt(int row)
{
    const JunkGroupViewModel* group = activeGroup();
    // Rows index the active group's subgroups; with no active group, nothing happens.
    if (!group || row < 0 || std::size_t(row) >= group->subgroups().size())
        return;
    toggleSubgroup(group->subgroups()[std::size_t(row)].id());
}
