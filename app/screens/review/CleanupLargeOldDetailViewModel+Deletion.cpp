/*
 * Turns the large/old selection into what the shared ReviewDetailViewModel base needs, and applies
 * a finished removal to this copy. selectedFiles walks every group, filtered or not, and collects
 * each selected file's URL, name and sizes. startFix passes the URLs to the host's
 * cleanSelectedLargeOld and returns its answer. applyDeletion strips the selected files but keeps
 * every group, then refreshes the filtered list, the summary and the chips.
 */
#include "CleanupLargeOldDetailViewModel.h"
#include "screens/review/ReviewLog.h"

#include "engine/logging/DashboardLogger.h"

std::vector<ReviewDetailViewModel::SelectedFile> CleanupLargeOldDetailViewModel::selectedFiles() const
{
    std::vector<SelectedFile> selected;
    for (const auto& group : m_groups) {
        for (const LargeOldFileViewModel& file : group->files()) {
            if (file.isSelected())
                selected.push_back({FileUrl::fromPath(file.path()), file.fileName(), file.formattedSize(), file.sizeBytes()});
        }
    }
    return selected;
}

ReviewDetailViewModel::SelectionTotals CleanupLargeOldDetailViewModel::selectionTotals() const
{
    return selectionTotalsOf(m_groups);
}

void CleanupLargeOldDetailViewModel::applyDeletion()
{
    const bool anySelected = std::any_of(m_groups.begin(), m_groups.end(), [](const auto& group) {
        return std::any_of(group->files().begin(), group->files().end(),
                           [](const LargeOldFileViewModel& file) { return file.isSelected(); });
    });
    // With nothing selected, no group is touched and no signal fires.
    if (!anySelected) {
        logReview(QStringLiteral("🟡 Nothing to delete — no selected large/old files"));
        return;
    }
    // Every group is rewritten, including groups with no selected file; those log zero deletions.
    for (const auto& group : m_groups) {
        std::vector<LargeOldFileViewModel> kept;
        for (const LargeOldFileViewModel& file : group->files()) {
            if (!file.isSelected())
                kept.push_back(file);
        }
        // For example, 7 files with 3 selected leave 4 kept and log 3 removed.
        const std::size_t removed = group->files().size() - kept.size();
        group->setFiles(std::move(kept));
        logReview(QStringLiteral("🗑 Group ") + QString::fromStdString(group->id()) + QStringLiteral(": deleted ")
            + QString::number(removed) + QStringLiteral(" files"));
        // An emptied group loses its selected flag, so it cannot keep the select-all state on.
        if (group->files().empty())
            group->setSelectedFlag(false);
    }
    // Group contents changed, so the filtered list and the list model are rebuilt.
    setFilteredGroups(applyFilter(m_groups));
    updateSelectionSummary();
    updateFilterCleanFlags();
    logReview(QStringLiteral("🧹 Large/Old deletion finished — groups preserved, clean flags updated"));
}

bool CleanupLargeOldDetailViewModel::startFix(ReviewHost& host, std::vector<FileUrl> urls)
{
    return host.cleanSelectedLargeOld(std::move(urls));
}
