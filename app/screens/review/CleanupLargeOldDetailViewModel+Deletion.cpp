#include "CleanupLargeOldDetailViewModel.h"

#include "engine/logging/DashboardLogger.h"

namespace {

void log(const QString& line)
{
    DashboardLogger::sharedViewModel().info(line);
}

} // namespace

std::vector<FileUrl> CleanupLargeOldDetailViewModel::selectedFileURLs() const
{
    std::vector<FileUrl> urls;
    for (const auto& group : m_groups) {
        for (const LargeOldFileViewModel& file : group->files()) {
            if (file.isSelected())
                urls.push_back(FileUrl::fromPath(file.path()));
        }
    }
    return urls;
}

void CleanupLargeOldDetailViewModel::logDeletionPlan() const
{
    std::vector<const LargeOldFileViewModel*> selected;
    for (const auto& group : m_groups) {
        for (const LargeOldFileViewModel& file : group->files()) {
            if (file.isSelected())
                selected.push_back(&file);
        }
    }
    if (selected.empty()) {
        log(QStringLiteral("🟡 No large/old files selected for deletion"));
        return;
    }
    log(QStringLiteral("🧹 Preparing to delete ") + QString::number(selected.size()) + QStringLiteral(" large/old files:"));
    for (const LargeOldFileViewModel* file : selected)
        log(QStringLiteral("   • ") + file->fileName() + QStringLiteral(" (") + file->formattedSize() + QStringLiteral(")"));
}

void CleanupLargeOldDetailViewModel::applyDeletion()
{
    const bool anySelected = std::any_of(m_groups.begin(), m_groups.end(), [](const auto& group) {
        return std::any_of(group->files().begin(), group->files().end(),
                           [](const LargeOldFileViewModel& file) { return file.isSelected(); });
    });
    if (!anySelected) {
        log(QStringLiteral("🟡 Nothing to delete — no selected large/old files"));
        return;
    }
    for (const auto& group : m_groups) {
        std::vector<LargeOldFileViewModel> kept;
        for (const LargeOldFileViewModel& file : group->files()) {
            if (!file.isSelected())
                kept.push_back(file);
        }
        const std::size_t removed = group->files().size() - kept.size();
        group->setFiles(std::move(kept));
        log(QStringLiteral("🗑 Group ") + QString::fromStdString(group->id()) + QStringLiteral(": deleted ")
            + QString::number(removed) + QStringLiteral(" files"));
        if (group->files().empty())
            group->setSelectedFlag(false);
    }
    setFilteredGroups(applyFilter(m_groups));
    updateSelectionSummary();
    updateFilterCleanFlags();
    log(QStringLiteral("🧹 Large/Old deletion finished — groups preserved, clean flags updated"));
}

bool CleanupLargeOldDetailViewModel::handOff(const std::function<bool(std::vector<FileUrl>)>& startFix)
{
    logDeletionPlan();
    std::vector<FileUrl> urls = selectedFileURLs();
    if (!startFix(std::move(urls)))
        return false;
    m_awaitingFix = true;
    applyDeletion();
    return true;
}

void CleanupLargeOldDetailViewModel::fixEnded(bool succeeded)
{
    if (!m_awaitingFix)
        return;
    m_awaitingFix = false;
    if (!succeeded)
        reload();
}

bool CleanupLargeOldDetailViewModel::confirmDeletion()
{
    if (!m_host)
        return false;
    return handOff([this](std::vector<FileUrl> urls) { return m_host->cleanSelectedLargeOld(std::move(urls)); });
}
