#include "CleanupJunkDetailViewModel.h"
#include "screens/review/ReviewLog.h"

#include "ReviewHost.h"

#include "engine/logging/DashboardLogger.h"

#include <algorithm>

void CleanupJunkDetailViewModel::logDeletionPlan() const
{
    if (m_selectedSubgroupIDs.empty()) {
        logReview(QStringLiteral("🟡 No subgroups selected for deletion"));
        return;
    }
    logReview(QStringLiteral("🧹 Preparing to delete ") + QString::number(m_selectedSubgroupIDs.size())
        + QStringLiteral(" subgroups:"));
    for (JunkFileGroup kind : m_selectedSubgroupIDs)
        logReview(QStringLiteral("   • ") + QString::fromUtf8(rawValue(kind)));
}

void CleanupJunkDetailViewModel::applyDeletion()
{
    if (m_selectedSubgroupIDs.empty()) {
        logReview(QStringLiteral("🟡 Nothing to delete — no selected subgroups"));
        return;
    }
    for (JunkGroupViewModel& group : m_groups) {
        std::vector<JunkSubgroupViewModel> rest;
        for (const JunkSubgroupViewModel& subgroup : group.subgroups()) {
            const std::optional<JunkFileGroup> kind = fromRawValue<JunkFileGroup>(subgroup.id());
            if (!kind || !m_selectedSubgroupIDs.count(*kind))
                rest.push_back(subgroup);
        }
        group.setSubgroups(std::move(rest));
        if (group.subgroups().empty())
            group.setClean(true);
    }
    m_selectedSubgroupIDs.clear();
    m_isAllSelected = false;
    updateSelectionSummary();
    updateFilterCleanFlags();
    emit groupsChanged();
    logReview(QStringLiteral("🗑️ Deleted selected subgroups → updated totals and clean flags (UI only, no group removal)"));
}

void CleanupJunkDetailViewModel::removeSelected()
{
    logDeletionPlan();
    // A set ordered by the enumeration: the clean gets the folder kinds in
    // JunkFileGroup order, whatever order the user picked them in.
    const std::vector<JunkFileGroup> selection(m_selectedSubgroupIDs.begin(), m_selectedSubgroupIDs.end());
    if (selection.empty() || !m_host)
        return;
    setUpdating(true);
    const bool started = m_host->cleanSelectedJunk(selection);
    if (started) {
        m_awaitsFix = true;
        applyDeletion();
    } else {
        logReview(QStringLiteral("🟡 Clean not started — the review keeps its rows"));
    }
    setUpdating(false);
}

void CleanupJunkDetailViewModel::onFixEnded(bool succeeded)
{
    if (!m_awaitsFix)
        return;
    m_awaitsFix = false;
    // The rows went before the clean ran; a clean that failed or was
    // cancelled may have left them on disk, so show what the provider holds.
    if (!succeeded)
        reload();
}
