/*
 * Turns the duplicate review's selection into files to delete, drops those files from the model
 * after a deletion, and names the sets the selection would empty entirely. lastCopyMessage records
 * the ids of the sets it names. startFix hands those ids to the host and clears them, so each
 * confirmation covers only the next fix.
 */
#include "CleanupDuplicatesDetailViewModel.h"
#include "screens/review/ReviewLog.h"

#include "engine/logging/DashboardLogger.h"

#include <QCoreApplication>

#include <utility>

std::vector<ReviewDetailViewModel::SelectedFile> CleanupDuplicatesDetailViewModel::selectedFiles() const
{
    std::vector<SelectedFile> selected;
    // Walks every set, not only the filtered ones, so files selected under another filter are
    // still listed.
    for (const auto& group : m_groups) {
        for (const DuplicateFileViewModel& file : group->files()) {
            if (file.isSelected())
                selected.push_back({file.path(), file.fileName(), file.formattedSize(), file.sizeBytes()});
        }
    }
    return selected;
}

ReviewDetailViewModel::SelectionTotals CleanupDuplicatesDetailViewModel::selectionTotals() const
{
    return selectionTotalsOf(m_groups);
}

void CleanupDuplicatesDetailViewModel::applyDeletion()
{
    logReview(QStringLiteral("🗑 Starting deletion of selected duplicate files…"));
    for (const auto& group : m_groups)
        group->removeSelectedFiles();
    // Sets emptied by the removal are dropped; for example, 5 sets before and 3 after log 2
    // removed.
    const std::size_t before = m_groups.size();
    std::erase_if(m_groups, [](const auto& group) { return group->files().empty(); });
    const std::size_t removed = before - m_groups.size();
    if (removed > 0)
        logReview(QStringLiteral("🧹 Removed ") + QString::number(removed) + QStringLiteral(" empty duplicate groups"));
    // The filtered list is rebuilt from the remaining sets and the summary recomputed, since the
    // counts changed.
    setFilteredGroups(applyFilter(m_groups));
    updateSelectionSummary();
    logReview(QStringLiteral("🗑 Deletion completed. Remaining groups: ") + QString::number(m_groups.size()));
}

DuplicateGroupList CleanupDuplicatesDetailViewModel::groupsLosingEveryCopy() const
{
    DuplicateGroupList losing;
    for (const auto& group : m_groups) {
        if (group->selectionRemovesEveryCopy())
            losing.push_back(group);
    }
    return losing;
}

QStringList CleanupDuplicatesDetailViewModel::setsLosingEveryCopy() const
{
    QStringList titles;
    for (const auto& group : groupsLosingEveryCopy())
        titles.push_back(group->title());
    return titles;
}

QString CleanupDuplicatesDetailViewModel::lastCopyMessage()
{
    // Named one a line; a long list is cut so the alert stays readable.
    constexpr qsizetype namedAtMost = 8;
    // Cleared before filling, so a set that no longer loses every copy is not carried over from an
    // earlier call.
    m_setsNamedLosingEveryCopy.clear();
    QStringList titles;
    for (const auto& group : groupsLosingEveryCopy()) {
        titles.push_back(group->title());
        m_setsNamedLosingEveryCopy.push_back(group->id());
    }
    // An empty string means no confirmation is needed; the recorded ids are then empty as well.
    if (titles.isEmpty())
        return QString();
    QString message = QCoreApplication::translate(
        "CleanupReview", "The selection deletes every copy of these files, so none of them will be left:");
    // At most 8 titles are listed; with 11 sets, 8 are named and then "and 3 more" follows, with
    // %n taking the plural form for 3.
    for (qsizetype index = 0; index < std::min(titles.size(), namedAtMost); ++index)
        message += QStringLiteral("\n• ") + titles[index];
    if (titles.size() > namedAtMost)
        message += QStringLiteral("\n") + QCoreApplication::translate("CleanupReview", "and %n more", nullptr, int(titles.size() - namedAtMost));
    return message;
}

bool CleanupDuplicatesDetailViewModel::startFix(ReviewHost& host, std::vector<FileUrl> urls)
{
    // std::exchange hands over the recorded ids and leaves the member empty, so a later fix needs
    // a new lastCopyMessage call.
    return host.cleanSelectedDuplicates(std::move(urls), std::exchange(m_setsNamedLosingEveryCopy, {}));
}
