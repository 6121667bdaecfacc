#include "CleanupDuplicatesDetailViewModel.h"

#include "engine/logging/DashboardLogger.h"

#include <QCoreApplication>

#include <utility>

namespace {

void log(const QString& line)
{
    DashboardLogger::sharedViewModel().info(line);
}

} // namespace

std::vector<FileUrl> CleanupDuplicatesDetailViewModel::selectedFileURLs() const
{
    std::vector<FileUrl> urls;
    for (const auto& group : m_groups) {
        for (const DuplicateFileViewModel& file : group->files()) {
            if (file.isSelected())
                urls.push_back(file.path());
        }
    }
    return urls;
}

void CleanupDuplicatesDetailViewModel::logDeletionPlan() const
{
    std::vector<const DuplicateFileViewModel*> selected;
    for (const auto& group : m_groups) {
        for (const DuplicateFileViewModel& file : group->files()) {
            if (file.isSelected())
                selected.push_back(&file);
        }
    }
    if (selected.empty()) {
        log(QStringLiteral("🟡 No duplicate files selected for deletion"));
        return;
    }
    log(QStringLiteral("🧹 Preparing to delete ") + QString::number(selected.size()) + QStringLiteral(" duplicate files:"));
    for (const DuplicateFileViewModel* file : selected)
        log(QStringLiteral("   • ") + file->fileName() + QStringLiteral(" (") + file->formattedSize() + QStringLiteral(")"));
}

void CleanupDuplicatesDetailViewModel::applyDeletion()
{
    log(QStringLiteral("🗑 Starting deletion of selected duplicate files…"));
    for (const auto& group : m_groups)
        group->removeSelectedFiles();
    const std::size_t before = m_groups.size();
    std::erase_if(m_groups, [](const auto& group) { return group->files().empty(); });
    const std::size_t removed = before - m_groups.size();
    if (removed > 0)
        log(QStringLiteral("🧹 Removed ") + QString::number(removed) + QStringLiteral(" empty duplicate groups"));
    setFilteredGroups(applyFilter(m_groups));
    updateSelectionSummary();
    log(QStringLiteral("🗑 Deletion completed. Remaining groups: ") + QString::number(m_groups.size()));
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
    m_setsNamedLosingEveryCopy.clear();
    QStringList titles;
    for (const auto& group : groupsLosingEveryCopy()) {
        titles.push_back(group->title());
        m_setsNamedLosingEveryCopy.push_back(group->id());
    }
    if (titles.isEmpty())
        return QString();
    QString message = QCoreApplication::translate(
        "CleanupReview", "The selection deletes every copy of these files, so none of them will be left:");
    for (qsizetype index = 0; index < std::min(titles.size(), namedAtMost); ++index)
        message += QStringLiteral("\n• ") + titles[index];
    if (titles.size() > namedAtMost)
        message += QStringLiteral("\n") + QCoreApplication::translate("CleanupReview", "and %n more", nullptr, int(titles.size() - namedAtMost));
    return message;
}

bool CleanupDuplicatesDetailViewModel::handOff(const std::function<bool(std::vector<FileUrl>)>& startFix)
{
    std::vector<FileUrl> urls = selectedFileURLs();
    logDeletionPlan();
    if (!startFix(std::move(urls)))
        return false;
    m_awaitingFix = true;
    applyDeletion();
    return true;
}

void CleanupDuplicatesDetailViewModel::fixEnded(bool succeeded)
{
    if (!m_awaitingFix)
        return;
    m_awaitingFix = false;
    if (!succeeded)
        reload();
}

bool CleanupDuplicatesDetailViewModel::confirmDeletion()
{
    if (!m_host)
        return false;
    // Only the sets the confirmation named may lose every copy: the deletion
    // keeps the last copy of any other.
    std::vector<std::string> losingEveryCopy = std::exchange(m_setsNamedLosingEveryCopy, {});
    return handOff([this, &losingEveryCopy](std::vector<FileUrl> urls) {
        return m_host->cleanSelectedDuplicates(std::move(urls), std::move(losingEveryCopy));
    });
}
