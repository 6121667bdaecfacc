#include "cleanup/CleanupFileManager.h"

#include "cleanup/FileDeletionError.h"
#include "cleanup/FileIdentityReading.h"
#include "cleanup/HomeFolderCheck.h"
#include "cleanup/HomeItemWalk.h"
#include "cleanup/UnusableHomeError.h"
#include "cleanup/WalkProblemText.h"
#include "engine/logging/DashboardLogger.h"
#include "engine/storage/DashboardScanHistoryStorage.h"
#include "platform/EffectiveUser.h"
#include "platform/ExclusiveFileLock.h"
#include "platform/FileStatus.h"
#include "platform/FileTreeWalker.h"
#include "platform/FolderBeneath.h"
#include "platform/NoFollowFileOperations.h"
#include "platform/SafeRemoval.h"
#include "platform/UniqueDescriptor.h"
#include "shared/async/CancellationError.h"
#include "shared/async/ThreadPoolWork.h"

#include <QPointer>

#include <cerrno>
#include <chrono>
#include <exception>
#include <stdexcept>
#include <system_error>

namespace {

double secondsSince(std::chrono::steady_clock::time_point start)
{
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

// The folder part resolved, the last component kept as it is: resolving a
// final symbolic link would delete what it points to instead of the link.
std::optional<std::string> resolvedParentPath(const std::string& path)
{
    const std::string standardized = standardizedPath(path);
    const size_t slash = standardized.find_last_of('/');
    if (slash == std::string::npos || slash + 1 == standardized.size())
        return std::nullopt;
    const auto folder = platform::resolvedPath(slash == 0 ? "/" : standardized.substr(0, slash));
    if (!folder)
        return std::nullopt;
    return (*folder == "/" ? std::string() : *folder) + "/" + standardized.substr(slash + 1);
}

// The deletion lock could not be taken: nothing was judged or removed, and
// the files after this one are not tried either.
class DeletionLockUnavailable : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// One turn of the deletion lock; nothing (and `failure` set) when it could not be had.
std::optional<platform::ExclusiveFileLock> takeTurn(const QString& lockPath, std::chrono::milliseconds wait,
                                                    std::string& failure)
{
    try {
        return std::make_optional<platform::ExclusiveFileLock>(lockPath, wait);
    } catch (const std::system_error& error) {
        failure = error.what();
        return std::nullopt;
    }
}

// A folder as a report names it.
std::string withoutTrailingSlashes(std::string folder)
{
    while (folder.size() > 1 && folder.back() == '/')
        folder.pop_back();
    return folder;
}

enum class RemovalOutcome { removed, notFound, notDeletable, left, failed, lockUnavailable };

struct Removal {
    RemovalOutcome outcome = RemovalOutcome::failed;
    int error = 0;
    std::uint64_t freedBytes = 0;
    // Why a file was left (outcome `left`).
    FileDeletionError::Kind leftBecause = FileDeletionError::Kind::fileChangedSinceScan;
    // Why the lock could not be had (outcome `lockUnavailable`).
    std::string lockFailure;
};

// Why the item found (never followed) must stay after all: another file than
// the scan measured, or the caller's own reason.
std::optional<FileDeletionError::Kind> reasonToLeave(const CleanupFileManager::Candidate& candidate,
                                                     const CleanupFileManager::FileDeletion& file)
{
    if (file.scanned && (!file.scanned->isComplete() || fileIdentity(candidate.found) != *file.scanned))
        return FileDeletionError::Kind::fileChangedSinceScan;
    return file.reasonToLeave ? file.reasonToLeave(candidate) : std::nullopt;
}

// The pool side of one deletion: the parent is reached from `scope` down
// without following links and the item is judged and removed through it.
Removal removeBeneath(const std::string& scope, const std::string& path, const CleanupFileManager::FileDeletion& file,
                      const platform::SafeRemoval& removal, const CleanupFileManager::SizeMeasurer& measurer,
                      const QString& lockPath, std::chrono::milliseconds lockWait)
{
    Removal unlocked;
    const auto turn = takeTurn(lockPath, lockWait, unlocked.lockFailure);
    if (!turn) {
        unlocked.outcome = RemovalOutcome::lockUnavailable;
        return unlocked;
    }
    const size_t slash = path.find_last_of('/');
    const std::string folder = slash == 0 ? std::string("/") : path.substr(0, slash);
    const std::string name = path.substr(slash + 1);
    const platform::UniqueDescriptor parent(platform::openFolderBeneath(scope, folder));
    if (!parent)
        return {errno == ENOENT ? RemovalOutcome::notFound : RemovalOutcome::failed, errno, 0};
    const auto status = platform::entryStatus(parent.get(), name);
    if (!status)  // gone, or not to be looked at (a folder that cannot be searched)
        return {errno == ENOENT ? RemovalOutcome::notFound : RemovalOutcome::failed, errno, 0};
    if (!platform::isDeletableEntry(parent.get(), name))
        return {RemovalOutcome::notDeletable, EACCES, 0};
    Removal result;
    // Measured first: the removal follows its judgement at once.
    result.freedBytes = measurer ? measurer(path) : 0;
    auto reason = reasonToLeave({parent.get(), name, *status}, file);
    // A judgement that takes its time (a comparison of contents) must still
    // be of the item at the name.
    if (const auto now = platform::entryStatus(parent.get(), name); !reason && (!now || !now->isSameFile(*status)))
        reason = FileDeletionError::Kind::fileChangedSinceScan;
    if (reason) {
        result.outcome = RemovalOutcome::left;
        result.leftBecause = *reason;
        result.freedBytes = 0;
        return result;
    }
    result.error = removal.removeEntry(parent.get(), name, path);
    result.outcome = result.error == 0 ? RemovalOutcome::removed : RemovalOutcome::failed;
    return result;
}

} // namespace

std::uint64_t sizeToFree(const std::string& path)
{
    const auto status = platform::entryStatus(path);
    if (!status)
        return 0;
    if (status->isFolder())
        return std::uint64_t(HomeItemWalk::packageSize(path));
    return std::uint64_t(status->sizeBytes);
}

CleanupFileManager::CleanupFileManager(AppLogger logger, std::string homePath, HomeBookmarkResolver resolver,
                                       QObject* parent, SizeMeasurer measurer, std::chrono::milliseconds deletionLockWait)
    : QObject(parent)
    , m_logger(std::move(logger))
    , m_home(std::move(homePath))
    , m_resolver(std::move(resolver))
    , m_measurer(std::move(measurer))
    , m_deletionLockWait(deletionLockWait)
    , m_deletionLockPath(deletionLockPath())
{
}

QString CleanupFileManager::deletionLockPath()
{
    // The history's own folder, found as the history finds it.
    const DashboardScanHistoryStorage beside(DashboardLogger::historyStorage(), QStringLiteral("deletions"));
    return DashboardScanHistoryStorage::lockFilePath(beside.fileURL());
}

void CleanupFileManager::reportInvalidName(const std::string& path) const
{
    m_logger.warning(QStringLiteral("Left alone an item whose path is not valid UTF-8: %1")
                         .arg(QString::fromUtf8(path.data(), qsizetype(path.size()))));
}

void CleanupFileManager::reportFolderProblem(const std::string& path, int error) const
{
    m_logger.warning(walkProblemText(path, error));
}

QCoro::Task<CleanupFileManager::FileDeletionOutcome>
CleanupFileManager::deleteFiles(std::vector<FileUrl> urls, QByteArray bookmarkData, CancellationToken token)
{
    std::vector<FileDeletion> files;
    files.reserve(urls.size());
    for (FileUrl& url : urls)
        files.push_back({std::move(url), std::nullopt, {}});
    QCoro::Task<FileDeletionOutcome> deletion = deleteScannedFiles(std::move(files), std::move(bookmarkData), token);
    co_return co_await deletion;
}

QCoro::Task<CleanupFileManager::FileDeletionOutcome>
CleanupFileManager::deleteScannedFiles(std::vector<FileDeletion> files, QByteArray bookmarkData, CancellationToken token)
{
    FileDeletionOutcome outcome;
    if (files.empty()) {
        emit progress(1.0);
        co_return outcome;
    }
    const double total = double(files.size());
    for (std::size_t i = 0; i < files.size(); ++i) {
        token.throwIfCancelled();
        const FileUrl& url = files[i].url;
        try {
            if (const auto failure = lockUnavailable())
                throw DeletionLockUnavailable(*failure);
            // Measured on the pool just before the removal: a package's walk
            // never holds up the main thread.
            QCoro::Task<std::uint64_t> deletion = removeUnderBookmark(files[i], bookmarkData, true);
            const std::uint64_t size = co_await deletion;
            outcome.deletedCount += 1;
            outcome.freedBytes += size;
        } catch (const DeletionLockUnavailable& error) {
            noteLockUnavailable(error.what());
            outcome.notDeletedURLs.push_back(url);
            m_logger.warning(QStringLiteral("Could not delete %1: %2")
                                 .arg(QString::fromStdString(url.absoluteString()), QString::fromUtf8(error.what())));
        } catch (const FileDeletionError& error) {
            outcome.notDeletedURLs.push_back(url);
            if (error.kind() == FileDeletionError::Kind::fileNotFound)
                outcome.alreadyGoneURLs.push_back(url);
            m_logger.warning(QStringLiteral("Could not delete %1: %2")
                                 .arg(QString::fromStdString(url.absoluteString()), QString::fromUtf8(error.what())));
        } catch (const std::exception& error) {
            outcome.notDeletedURLs.push_back(url);
            m_logger.warning(QStringLiteral("Could not delete %1: %2")
                                 .arg(QString::fromStdString(url.absoluteString()), QString::fromUtf8(error.what())));
        }
        emit progress(double(i + 1) / total);
    }
    emit progress(1.0);
    co_return outcome;
}

QCoro::Task<void> CleanupFileManager::deleteItem(FileUrl url, QByteArray bookmarkData)
{
    QCoro::Task<std::uint64_t> removal =
        removeUnderBookmark(FileDeletion{std::move(url), std::nullopt, {}}, std::move(bookmarkData), false);
    co_await removal;
}

QCoro::Task<std::uint64_t> CleanupFileManager::removeUnderBookmark(FileDeletion file, QByteArray bookmarkData, bool measure)
{
    const FileUrl& url = file.url;
    const ResolvedHomeBookmark bookmark = m_resolver(bookmarkData);
    if (bookmark.isStale) {
        m_logger.error(QStringLiteral("Bookmark is stale."));
        throw FileDeletionError(FileDeletionError::Kind::bookmarkStale);
    }
    const auto scope = platform::resolvedPath(bookmark.path);
    if (!scope) {
        m_logger.error(QStringLiteral("Failed to access security-scoped resource."));
        throw FileDeletionError(FileDeletionError::Kind::cannotAccessSecurityScope);
    }
    if (const auto reason = unusableHomeReason(*scope)) {
        m_logger.error(QString::fromStdString(*reason));
        throw UnusableHomeError(*reason);
    }
    const std::string givenPath = url.path();
    if (!platform::isValidUtf8(givenPath)) {
        reportInvalidName(givenPath);
        throw FileDeletionError(FileDeletionError::Kind::fileNotDeletable);
    }
    const auto filePath = resolvedParentPath(givenPath);
    // Strictly below the home folder, by whole components: /home/ann2 is not
    // inside /home/ann, and the home folder itself is never deleted.
    if (filePath && !platform::isPathInside(*filePath, *scope)) {
        m_logger.error(QStringLiteral("File is outside of security scope: %1")
                           .arg(QString::fromStdString(url.absoluteString())));
        throw FileDeletionError(FileDeletionError::Kind::fileOutsideSecurityScope);
    }
    if (!filePath || *filePath == *scope) {
        if (!platform::entryStatus(givenPath)) {
            // Nothing there, or a path that cannot name anything now; any
            // other failure leaves unknown whether the file is still there.
            if (errno != ENOENT && errno != ENOTDIR)
                throw std::system_error(errno, std::generic_category());
            throw FileDeletionError(FileDeletionError::Kind::fileNotFound);
        }
        m_logger.error(QStringLiteral("File is outside of security scope: %1")
                           .arg(QString::fromStdString(url.absoluteString())));
        throw FileDeletionError(FileDeletionError::Kind::fileOutsideSecurityScope);
    }

    const std::string path = *filePath;
    const std::string base = *scope;
    const SizeMeasurer measurer = measure ? m_measurer : SizeMeasurer();
    const platform::SafeRemoval removal([this](const std::string& invalid) { reportInvalidName(invalid); },
                                        [this](const std::string& folder, int error) { reportFolderProblem(folder, error); });
    // The removal reports through the manager: the manager's end waits for it.
    auto removing = runInThreadPool([base, path, file, removal, measurer, lockPath = m_deletionLockPath,
                                     lockWait = m_deletionLockWait, use = m_pendingWork.begin()] {
        return removeBeneath(base, path, file, removal, measurer, lockPath, lockWait);
    });
    const Removal result = co_await removing;
    switch (result.outcome) {
    case RemovalOutcome::removed:
        co_return result.freedBytes;
    case RemovalOutcome::notFound:
        throw FileDeletionError(FileDeletionError::Kind::fileNotFound);
    case RemovalOutcome::notDeletable:
        throw FileDeletionError(FileDeletionError::Kind::fileNotDeletable);
    case RemovalOutcome::left:
        throw FileDeletionError(result.leftBecause);
    case RemovalOutcome::lockUnavailable:
        throw DeletionLockUnavailable(result.lockFailure);
    case RemovalOutcome::failed:
        break;
    }
    throw std::system_error(result.error, std::generic_category());
}

QCoro::Task<DeletionPerformanceReport> CleanupFileManager::emptyFolders(std::vector<FileUrl> folders)
{
    DeletionPerformanceReport report;
    const auto started = std::chrono::steady_clock::now();
    const double divisor = folders.empty() ? 1.0 : double(folders.size());
    QPointer<CleanupFileManager> self(this);
    emit progress(0.0);
    for (std::size_t i = 0; i < folders.size(); ++i) {
        const std::string folder = folders[i].path();
        // The walk is not tied to the caller's cancellation: a folder once
        // started is emptied to its end.
        // The walk uses the manager to its end: the manager's end waits for it.
        auto walk = runInThreadPool([this, use = m_pendingWork.begin(), folder] { return deleteContents(folder); });
        const std::optional<DeletionFolderResult> result = co_await walk;
        if (!self)
            co_return DeletionPerformanceReport{};
        if (result) {
            report.totalFilesDeleted += std::int64_t(result->deletedFiles.size());
            for (const DeletedFileEntry& file : result->deletedFiles)
                report.totalSizeDeleted += file.sizeBytes;
            report.folderResults.push_back(*result);
        }
        // Once the lock could not be had, this folder's walk stopped in it or
        // never began.
        if (lockUnavailable())
            report.unfinishedFolders.push_back(withoutTrailingSlashes(folder));
        emit progress(double(i + 1) / divisor);
    }
    emit progress(1.0);
    report.totalElapsedSeconds = secondsSince(started);
    co_return report;
}

void CleanupFileManager::emptyFolder(int folderFd, const std::string& folderPath,
                                     std::vector<DeletedFileEntry>& deleted) const
{
    const auto reportInvalid = [this](const std::string& path) { reportInvalidName(path); };
    const auto reportProblem = [this](const std::string& path, int error) { reportFolderProblem(path, error); };
    const platform::SafeRemoval removal(reportInvalid, reportProblem);
    // Each removal takes its own turn of the deletion lock, so another
    // deletion's check that a copy stays never has one go under it; without
    // the lock the walk stops, and so does the rest of the run.
    std::string lockFailure;
    if (const auto failure = lockUnavailable()) {
        m_logger.warning(QStringLiteral("Not emptying %1: %2")
                             .arg(QString::fromStdString(folderPath), QString::fromUtf8(failure->c_str())));
        return;
    }
    const auto turn = [&] { return takeTurn(m_deletionLockPath, m_deletionLockWait, lockFailure); };
    platform::FileTreeWalker walker(platform::FileTreeWalkOptions{.skipHidden = true, .crossMountPoints = false});
    walker.setInvalidNameReporter(reportInvalid);
    walker.setFolderProblemReporter(reportProblem);
    // For each folder being walked, how many files had gone when it was entered.
    std::vector<std::size_t> deletedBefore;
    const auto removeFile = [&](const platform::WalkEntry& entry) {
        if (entry.kind() == platform::WalkEntryKind::Directory) {
            deletedBefore.push_back(deleted.size());
            return platform::WalkDecision::Continue;
        }
        // Files, and links themselves (never what they point to).
        const struct statx* status = entry.status();
        const bool sized = status && (S_ISREG(status->stx_mode) || S_ISLNK(status->stx_mode));
        const std::string name(entry.name());
        const auto held = turn();
        if (!held)
            return platform::WalkDecision::Stop;
        if (platform::removeFileEntry(entry.parentFd(), name))
            deleted.push_back({entry.path(), sized ? std::uint64_t(status->stx_size) : 0});
        return platform::WalkDecision::Continue;
    };
    // A subfolder in which something was removed goes too, with its hidden
    // leftovers; one in which nothing was removed stays as it is.
    const auto removeEmptiedFolder = [&](const platform::WalkEntry& folder) {
        const std::size_t before = deletedBefore.back();
        deletedBefore.pop_back();
        if (deleted.size() > before && lockFailure.empty())
            if (const auto held = turn())
                removal.removeEntry(folder.parentFd(), std::string(folder.name()), folder.path());  // errors ignored
    };
    walker.walk(folderFd, folderPath, removeFile, removeEmptiedFolder);
    if (lockFailure.empty())
        return;
    noteLockUnavailable(lockFailure);
    m_logger.warning(QStringLiteral("Stopped emptying %1: %2")
                         .arg(QString::fromStdString(folderPath), QString::fromUtf8(lockFailure.c_str())));
}

std::optional<std::string> CleanupFileManager::lockUnavailable() const
{
    const std::lock_guard guard(m_lockFailureMutex);
    return m_lockFailure;
}

void CleanupFileManager::noteLockUnavailable(const std::string& failure) const
{
    const std::lock_guard guard(m_lockFailureMutex);
    if (!m_lockFailure)
        m_lockFailure = failure;
}

std::optional<DeletionFolderResult> CleanupFileManager::deleteContents(const std::string& givenFolder) const
{
    const std::string folder = withoutTrailingSlashes(givenFolder);
    if (const auto reason = unusableHomeReason(m_home)) {
        m_logger.error(QString::fromStdString(*reason));
        return std::nullopt;
    }
    if (platform::runsAsRoot() && !platform::isPathInside(folder, m_home))
        return std::nullopt;  // machine-wide folders are never emptied as root
    const auto started = std::chrono::steady_clock::now();
    // From the home (or "/") down, no folder on the way may be a link.
    const platform::UniqueDescriptor folderFd(platform::openFolderBeneath(trustedBaseOf(folder, m_home), folder));
    if (!folderFd) {
        if (errno != ENOENT)
            reportFolderProblem(folder, errno);
        return std::nullopt;  // missing, or reached through a symbolic link
    }
    // Mounted there, its contents belong elsewhere (another folder bound over it).
    if (platform::isMountRoot(folderFd.get())) {
        reportFolderProblem(folder, EXDEV);
        return std::nullopt;
    }
    DeletionFolderResult result{folder, {}, 0};
    emptyFolder(folderFd.get(), folder, result.deletedFiles);
    if (result.deletedFiles.empty())
        return std::nullopt;
    result.elapsedSeconds = secondsSince(started);
    return result;
}
