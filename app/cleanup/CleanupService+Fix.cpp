// The fix half of the Cleanup area service: empties junk folders and deletes the
// chosen large-and-old files and duplicate copies, permanently.
#include "cleanup/CleanupService.h"

#include "cleanup/CleanupError.h"
#include "cleanup/CleanupFileManager.h"
#include "cleanup/CleanupPayloadPruning.h"
#include "cleanup/DuplicateDeletionPlan.h"
#include "cleanup/HomeFolderCheck.h"
#include "engine/logging/DashboardLogger.h"
#include "shared/async/CancellationError.h"
#include "shared/async/ThreadPoolWork.h"
#include "shared/model/CleanupScanData.h"

#include <algorithm>
#include <cstdint>
#include <string>
#include <unordered_set>
#include <utility>

namespace {

// The logger that every message on the fix path goes through.
const AppLogger& fixLogger()
{
    return DashboardLogger::ServiceLogger::cleanupFix();
}

// The selected URLs that the scan listed (each once); the rest are refused with
// a log line, since a selection can only choose among the scan's findings.
std::vector<FileUrl> listedOnly(const cleanuppruning::CheckedSelection& selection, const QString& kind)
{
    // Each refused URL is logged with kind naming the findings it was checked against; the listed
    // ones pass on unchanged.
    for (const FileUrl& url : selection.unlisted)
        fixLogger().warning(QStringLiteral("Not deleting %1: the scan did not list it among the %2")
                                .arg(QString::fromStdString(url.absoluteString()), kind));
    return selection.listed;
}

// Each large-and-old file with what the scan measured of it.
std::vector<CleanupFileManager::FileDeletion> largeOldDeletions(const std::vector<FileUrl>& urls,
                                                                const std::vector<GroupedCleanupSnapshot::Group>& groups)
{
    // Keyed by standardised path. A path that appears in several groups keeps the identity of the
    // last group seen.
    std::map<std::string, std::optional<FileIdentity>> scanned;
    for (const GroupedCleanupSnapshot::Group& group : groups)
        for (const FileEntry& file : group.files)
            scanned[standardizedPath(file.path)] = file.identity;
    std::vector<CleanupFileManager::FileDeletion> deletions;
    for (const FileUrl& url : urls)
        deletions.push_back({url, scanned[standardizedPath(url.path())], {}});
    return deletions;
}

// The chosen items that are gone from the disk now: those deleted, and those
// that were already gone when their turn came. A chosen item the deletion
// left is still there, so it stays among the findings that name it.
std::vector<FileUrl> goneOnly(const std::vector<FileUrl>& urls, const CleanupFileManager::FileDeletionOutcome& outcome)
{
    // Example: urls a, b and c; notDeleted holds b and c; alreadyGone holds c. left becomes {b},
    // so gone is a and c, because c was already absent when its turn came.
    std::unordered_set<std::string> left;
    for (const FileUrl& url : outcome.notDeletedURLs)
        left.insert(standardizedPath(url.path()));
    for (const FileUrl& url : outcome.alreadyGoneURLs)
        left.erase(standardizedPath(url.path()));
    std::vector<FileUrl> gone;
    for (const FileUrl& url : urls)
        if (!left.count(standardizedPath(url.path())))
            gone.push_back(url);
    return gone;
}

// The emptied folders whose emptying the deletion lock stopped or kept from
// starting, each with what went from it.
std::vector<cleanuppruning::UnfinishedJunkFolder> unfinishedJunkFolders(
    const std::vector<std::pair<JunkFileGroup, FileUrl>>& emptied, const DeletionPerformanceReport& report)
{
    std::vector<cleanuppruning::UnfinishedJunkFolder> unfinished;
    // Only folders the report names as unfinished are considered. One that matches no folder in
    // emptied is skipped.
    for (const std::string& folder : report.unfinishedFolders) {
        const std::string path = standardizedPath(folder);
        const auto group = std::find_if(emptied.begin(), emptied.end(), [&](const auto& entry) {
            return standardizedPath(entry.second.path()) == path;
        });
        if (group == emptied.end())
            continue;
        cleanuppruning::UnfinishedJunkFolder left{group->first, 0, 0};
        // Sums every folder result with the same standardised path. Each file's unsigned size is
        // clamped to INT64_MAX before being added, so it cannot turn negative in the signed tally.
        for (const DeletionFolderResult& result : report.folderResults) {
            if (standardizedPath(result.folder) != path)
                continue;
            left.removedFiles += std::int64_t(result.deletedFiles.size());
            for (const DeletedFileEntry& file : result.deletedFiles)
                left.removedBytes += std::int64_t(std::min<std::uint64_t>(file.sizeBytes, INT64_MAX));
        }
        unfinished.push_back(left);
    }
    return unfinished;
}

// The junk groups after a junk step that was to empty `chosen`: the folders
// emptied go, those the lock kept it from finishing stay with what is left
// in them.
std::vector<GroupedCleanupSnapshot::Group> junkGroupsAfterEmptying(
    const std::vector<GroupedCleanupSnapshot::Group>& junk, const std::vector<JunkFileGroup>& chosen,
    const std::vector<cleanuppruning::UnfinishedJunkFolder>& unfinished)
{
    // A chosen folder with no entry in unfinished is taken as fully emptied and dropped by
    // junkGroupsWithout. The unfinished ones keep their subgroups, with tallies lowered by what
    // went from them.
    std::vector<JunkFileGroup> emptied;
    for (const JunkFileGroup group : chosen)
        if (std::none_of(unfinished.begin(), unfinished.end(), [group](const auto& left) { return left.folder == group; }))
            emptied.push_back(group);
    return cleanuppruning::junkGroupsLessRemoved(cleanuppruning::junkGroupsWithout(junk, emptied), unfinished);
}

} // namespace

// Runs every sub-step with no selection, so only an automatic junk step has anything to do. The
// large-and-old and duplicate steps skip without a selection.
QCoro::Task<CleanupService::Outcome> CleanupService::fix(CleanupFixPayload payload, GrandScanFixMode mode)
{
    const auto steps = allCases<CleanupSubStepId>();
    const CleanupFixScope all = CleanupFixScope::only(std::set<CleanupSubStepId>(steps.begin(), steps.end()));
    QCoro::Task<Outcome> task = fix(std::move(payload), mode, all, std::nullopt);
    co_return co_await task;
}

QCoro::Task<CleanupService::Outcome> CleanupService::fix(CleanupFixPayload payload, GrandScanFixMode mode,
                                                         FixScope scope,
                                                         std::optional<CleanupDeletionSelection> selection)
{
    // The token ties this run to m_fixTask. Each exit below, success, cancel or failure, calls
    // finish with it before leaving.
    const CancellationToken token = m_fixTask.begin();
    try {
        QCoro::Task<Outcome> task = runFix(std::move(payload), mode, std::move(scope), std::move(selection), token);
        Outcome outcome = co_await task;
        m_fixTask.finish(token);
        co_return outcome;
    } catch (const CancellationError&) {
        m_fixTask.finish(token);
        DashboardLogger::ServiceLogger::cancelled(ServiceArea::cleanupFix, DashboardOperationType::fix,
                                                  QStringLiteral("Task.cancel() caught in service"));
        // After logging, a fresh CancellationError is thrown instead of rethrowing the caught one.
        throw CancellationError();
    } catch (const std::exception& error) {
        m_fixTask.finish(token);
        DashboardLogger::ServiceLogger::failed(ServiceArea::cleanupFix, DashboardOperationType::fix, error);
        throw;
    }
}

QByteArray CleanupService::requireHomeBookmark() const
{
    // A missing permission service and a missing stored bookmark are treated alike. The fix fails
    // with noAccess, logged here, before anything is deleted.
    const std::optional<QByteArray> data =
        m_fileAccessPermissionsService ? m_fileAccessPermissionsService->storedBookmarkData() : std::nullopt;
    if (!data) {
        const CleanupError error(CleanupError::Kind::noAccess);
        DashboardLogger::ServiceLogger::failed(ServiceArea::cleanupFix, DashboardOperationType::fix, error);
        throw error;
    }
    return *data;
}

std::vector<CleanupSubStepId> CleanupService::fixSteps(const FixScope& scope)
{
    std::vector<CleanupSubStepId> steps;
    // An empty scope yields no steps, so the run deletes nothing and only reads disk space.
    if (!scope)
        return steps;
    // Steps always run in this fixed order, whatever the scope holds. diskSpace is never a fix
    // step.
    for (const CleanupSubStepId step :
         {CleanupSubStepId::junkFiles, CleanupSubStepId::largeAndOldFiles, CleanupSubStepId::duplicateFiles})
        if (scope->covers(step))
            steps.push_back(step);
    return steps;
}

void CleanupService::updateFixProgress(const std::vector<CleanupSubStepId>& steps, CleanupSubStepId completed)
{
    if (steps.empty())
        return;
    // Progress is the position of the completed step. With steps junk, large-and-old and
    // duplicates, finishing large-and-old gives k 2, n 3 and p about 0.66.
    const auto position = std::find(steps.begin(), steps.end(), completed);
    const int k = int(position - steps.begin()) + 1;
    const int n = int(steps.size());
    const double p = double(k) / double(n);
    fixLogger().info(QStringLiteral("📊 [CleanupFix] Updating progress: %1% → %2% | Completed: %3 (%4/%5)")
                         .arg(int(totalProgress() * 100))
                         .arg(int(p * 100))
                         .arg(QString::fromUtf8(rawValue(completed)))
                         .arg(k)
                         .arg(n));
    // Set, not added to, so progress reflects the position of the last completed step.
    m_totalProgress.set(p);
}

QCoro::Task<CleanupService::Outcome> CleanupService::runFix(CleanupFixPayload payload, GrandScanFixMode mode,
                                                            FixScope scope,
                                                            std::optional<CleanupDeletionSelection> selection,
                                                            CancellationToken token)
{
    DashboardLogger::ServiceLogger::started(ServiceArea::cleanupFix, DashboardOperationType::fix);
    // Progress is reset before the checks, so a refused run reports 0.
    m_totalProgress.set(0);
    token.throwIfCancelled();
    // The home and the bookmark are both checked before the file manager is built, so a refused
    // home or missing access stops the run before any deletion.
    requireUsableHome(m_environment.junkLocations.home);
    const QByteArray bookmark = requireHomeBookmark();
    CleanupFileManager fileManager(fixLogger(), m_environment.junkLocations.home, m_environment.bookmarkResolver,
                                   nullptr, sizeToFree, m_environment.deletionLockWait);
    const std::vector<CleanupSubStepId> steps = fixSteps(scope);
    CleanupScanData::Cleaned cleaned;

    // A step left with continue does not move progress; only a step that reaches break calls
    // updateFixProgress.
    for (const CleanupSubStepId step : steps) {
        token.throwIfCancelled();
        switch (step) {
        case CleanupSubStepId::junkFiles: {
            // Only folders the scan being fixed listed with something in them
            // are emptied: "all junk" means all the junk the user was shown.
            std::vector<JunkFileGroup> chosen;
            // Automatic mode ignores the selection's junk ids and takes every folder the findings
            // listed with content.
            if (mode == GrandScanFixMode::automatic) {
                chosen = cleanuppruning::listedJunkFolders(payload.junk);
            } else if (selection && !selection->junkGroupsIds.empty()) {
                std::vector<JunkFileGroup> refused;
                chosen = cleanuppruning::listedJunkFoldersOnly(selection->junkGroupsIds, payload.junk, refused);
                for (const JunkFileGroup group : refused)
                    fixLogger().warning(QStringLiteral("Not emptying %1: the scan did not list junk there")
                                            .arg(QString::fromLatin1(rawValue(group).data(),
                                                                     qsizetype(rawValue(group).size()))));
            } else {
                // Manual mode with no chosen junk folders skips the step and leaves payload.junk
                // untouched.
                continue;
            }
            std::vector<FileUrl> folders;
            std::vector<std::pair<JunkFileGroup, FileUrl>> emptied;
            // The folders the scan may not count (machine-wide ones as root)
            // are never emptied, whatever the home.
            for (const JunkFileGroup group : chosen) {
                // Folders the junk scanner may not touch are dropped. Each folder kept is paired
                // with its group in emptied, so that unfinished folders in the report can be
                // mapped back to groups.
                if (!m_junkScanner->mayTouch(group))
                    continue;
                folders.push_back(m_environment.junkLocations.folderURL(group));
                emptied.emplace_back(group, folders.back());
            }
            QCoro::Task<DeletionPerformanceReport> emptying = fileManager.emptyFolders(folders);
            const DeletionPerformanceReport report = co_await emptying;
            const auto unfinished = unfinishedJunkFolders(emptied, report);
            if (mode == GrandScanFixMode::automatic) {
                fixLogger().info(QStringLiteral("Auto Junk Cleanup: removed %1 files").arg(report.totalFilesDeleted));
                // In automatic mode, a run with no unfinished folder clears every junk finding at
                // once; otherwise the findings are pruned as in manual mode.
                payload.junk = unfinished.empty() ? std::vector<GroupedCleanupSnapshot::Group>()
                                                  : junkGroupsAfterEmptying(payload.junk, chosen, unfinished);
            } else {
                fixLogger().info(QStringLiteral("Manual Junk Cleanup: removed %1 files").arg(report.totalFilesDeleted));
                payload.junk = junkGroupsAfterEmptying(payload.junk, chosen, unfinished);
            }
            // The cleaned counts come from the report's totals, not from the pruned findings.
            cleaned.junkFiles = report.totalFilesDeleted;
            cleaned.junkBytes = report.totalSizeDeleted;
            break;
        }
        case CleanupSubStepId::largeAndOldFiles: {
            if (!selection || selection->largeOldURLs.empty())
                continue;
            // Unlisted URLs are refused and logged, so only files the scan named reach the
            // deletion, each carrying its scanned identity.
            const auto urls = listedOnly(cleanuppruning::checkSelection(selection->largeOldURLs, payload.largeOld),
                                         QStringLiteral("large and old files"));
            auto deletion = fileManager.deleteScannedFiles(largeOldDeletions(urls, payload.largeOld), bookmark, token);
            const auto outcome = co_await deletion;
            fixLogger().info(QStringLiteral("Large+Old Cleanup: removed %1 files (%2 bytes), notDeleted: %3")
                                 .arg(outcome.deletedCount)
                                 .arg(outcome.freedBytes)
                                 .arg(outcome.notDeletedURLs.size()));
            // A file gone is gone from every finding that named it; one left stays in all.
            const std::vector<FileUrl> gone = goneOnly(urls, outcome);
            // Only items actually gone are pruned. Both lists are pruned because one path can
            // appear both as a large-and-old file and as a duplicate copy.
            payload.largeOld = cleanuppruning::largeOldGroupsWithout(payload.largeOld, gone);
            payload.duplicates = cleanuppruning::duplicateGroupsWithout(payload.duplicates, gone);
            cleaned.largeAndOldFiles = outcome.deletedCount;
            cleaned.largeAndOldBytes = outcome.freedBytes;
            break;
        }
        case CleanupSubStepId::duplicateFiles: {
            if (!selection || selection->duplicateURLs.empty())
                continue;
            const auto urls = listedOnly(cleanuppruning::checkSelection(selection->duplicateURLs, payload.duplicates),
                                         QStringLiteral("duplicate copies"));
            // The duplicate sets the selection marks as losing every copy, passed to the deletion
            // plan along with the URLs, the findings and the home.
            const std::set<std::string> losingEveryCopy(selection->duplicateSetsLosingEveryCopy.begin(),
                                                        selection->duplicateSetsLosingEveryCopy.end());
            auto deletion = fileManager.deleteScannedFiles(
                duplicatedeletion::plan(urls, payload.duplicates, losingEveryCopy, m_environment.junkLocations.home), bookmark,
                token);
            const auto outcome = co_await deletion;
            fixLogger().info(QStringLiteral("Duplicate cleanup: deleted %1 files, notDeleted: %2")
                                 .arg(outcome.deletedCount)
                                 .arg(outcome.notDeletedURLs.size()));
            // Same pruning as the large-and-old step, with the two lists taken in the other order.
            const std::vector<FileUrl> gone = goneOnly(urls, outcome);
            payload.duplicates = cleanuppruning::duplicateGroupsWithout(payload.duplicates, gone);
            payload.largeOld = cleanuppruning::largeOldGroupsWithout(payload.largeOld, gone);
            cleaned.duplicateFiles = outcome.deletedCount;
            cleaned.duplicateBytes = outcome.freedBytes;
            break;
        }
        // The disk-space sub-step has nothing to fix and does not move progress.
        case CleanupSubStepId::diskSpace:
            continue;
        }
        updateFixProgress(steps, step);
    }

    std::optional<DiskSpace> diskSpace;
    const auto fileSystem = m_fileSystemService;
    // Disk space is read once, after all steps, on a thread pool. The service pointer is copied
    // into the lambda rather than captured through this.
    auto reading = runInThreadPool([fileSystem] { return fileSystem->getDiskSpace(); });
    try {
        diskSpace = co_await reading;
    } catch (const std::exception&) {
        diskSpace.reset();  // the summary then carries 0 used and 0 total bytes
    }
    fixLogger().info(QStringLiteral("📊 [CleanupFix] Setting final progress: %1% → 100%").arg(int(totalProgress() * 100)));
    // Progress is forced to 1.0 whatever the steps left it at.
    m_totalProgress.set(1.0);
    CleanupScanData summary =
        CleanupScanData::fromGroups(payload.junk, payload.largeOld, payload.duplicates, cleaned, diskSpace);
    // What the lock kept the run from doing is still listed above; the result says why.
    if (const auto why = fileManager.lockUnavailable())
        summary.stoppedBecause = {*why};
    // The outcome carries the pruned payload, so a later fix works on what is left.
    co_return Outcome{StepResult{DashboardMainStep::cleanup, StepState::completed, ScanStepData(summary)}, payload};
}
