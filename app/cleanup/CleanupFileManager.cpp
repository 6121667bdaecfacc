#include "cleanup/CleanupFileManager.h"

#include "cleanup/FileDeletionError.h"
#include "cleanup/FileIdentityReading.h"
#include "cleanup/HomeFolderCheck.h"
#include "cleanup/HomeItemWalk.h"
#include "cleanup/UnusableHomeError.h"
#include "cleanup/WalkProblemText.h"
#include "platform/EffectiveUser.h"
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

enum class RemovalOutcome { removed, notFound, notDeletable, left, failed };

struct Removal {
    RemovalOutcome outcome = RemovalOutcome::failed;
    int error = 0;
    std::uint64_t freedBytes = 0;
    // Why a file was left (outcome `left`).
    FileDeletionError::Kind leftBecause = FileDeletionError::Kind::fileChangedSinceScan;
};

// Why the item found (never followed) must stay after all: another file than
// the scan measured, or the caller's own reason.
std::optional<FileDeletionError::Kind> reasonToLeave(const platform::FileStatus& found,
                                                     const CleanupFileManager::FileDeletion& file)
{
    if (file.scanned && fileIdentity(found) != *file.scanned)
        return FileDeletionError::Kind::fileChangedSinceScan;
    return file.reasonToLeave ? file.reasonToLeave() : std::nullopt;
}

// The pool side of one deletion: the parent is reached from `scope` down
// without following links and the item is judged and removed through it.
Removal removeBeneath(const std::string& scope, const std::string& path, const CleanupFileManager::FileDeletion& file,
                      const platform::SafeRemoval& removal, const CleanupFileManager::SizeMeasurer& measurer)
{
    const size_t slash = path.find_last_of('/');
    const std::string folder = slash == 0 ? std::string("/") : path.substr(0, slash);
    const std::string name = path.substr(slash + 1);
    const platform::UniqueDescriptor parent(platform::openFolderBeneath(scope, folder));
    if (!parent)
        return {errno == ENOENT ? RemovalOutcome::notFound : RemovalOutcome::failed, errno, 0};
    const auto status = platform::entryStatus(parent.get(), name);
    if (!status)
        return {RemovalOutcome::notFound, errno, 0};
    if (!platform::isDeletableEntry(parent.get(), name))
        return {RemovalOutcome::notDeletable, EACCES, 0};
    Removal result;
    if (const auto reason = reasonToLeave(*status, file)) {
        result.outcome = RemovalOutcome::left;
        result.leftBecause = *reason;
        return result;
    }
    result.freedBytes = measurer ? measurer(path) : 0;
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
                                       QObject* parent, SizeMeasurer measurer)
    : QObject(parent)
    , m_logger(std::move(logger))
    , m_home(std::move(homePath))
    , m_resolver(std::move(resolver))
    , m_measurer(std::move(measurer))
{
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
            // Measured on the pool just before the removal: a package's walk
            // never holds up the main thread.
            QCoro::Task<std::uint64_t> deletion = removeUnderBookmark(files[i], bookmarkData, true);
            const std::uint64_t size = co_await deletion;
            outcome.deletedCount += 1;
            outcome.freedBytes += size;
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
        if (!platform::entryStatus(givenPath))
            throw FileDeletionError(FileDeletionError::Kind::fileNotFound);
        m_logger.error(QStringLiteral("File is outside of security scope: %1")
                           .arg(QString::fromStdString(url.absoluteString())));
        throw FileDeletionError(FileDeletionError::Kind::fileOutsideSecurityScope);
    }

    const std::string path = *filePath;
    const std::string base = *scope;
    const SizeMeasurer measurer = measure ? m_measurer : SizeMeasurer();
    const platform::SafeRemoval removal([this](const std::string& invalid) { reportInvalidName(invalid); },
                                        [this](const std::string& folder, int error) { reportFolderProblem(folder, error); });
    auto removing = runInThreadPool([base, path, file, removal, measurer] {
        return removeBeneath(base, path, file, removal, measurer);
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
        auto walk = runInThreadPool([self, folder]() -> std::optional<DeletionFolderResult> {
            return self ? self->deleteContents(folder) : std::nullopt;
        });
        const std::optional<DeletionFolderResult> result = co_await walk;
        if (!self)
            co_return DeletionPerformanceReport{};
        if (result) {
            report.totalFilesDeleted += std::int64_t(result->deletedFiles.size());
            for (const DeletedFileEntry& file : result->deletedFiles)
                report.totalSizeDeleted += file.sizeBytes;
            report.folderResults.push_back(*result);
        }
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
        if (platform::removeFileEntry(entry.parentFd(), name))
            deleted.push_back({entry.path(), sized ? std::uint64_t(status->stx_size) : 0});
        return platform::WalkDecision::Continue;
    };
    // A subfolder in which something was removed goes too, with its hidden
    // leftovers; one in which nothing was removed stays as it is.
    const auto removeEmptiedFolder = [&](const platform::WalkEntry& folder) {
        const std::size_t before = deletedBefore.back();
        deletedBefore.pop_back();
        if (deleted.size() > before)
            removal.removeEntry(folder.parentFd(), std::string(folder.name()), folder.path());  // errors ignored
    };
    walker.walk(folderFd, folderPath, removeFile, removeEmptiedFolder);
}

std::optional<DeletionFolderResult> CleanupFileManager::deleteContents(const std::string& givenFolder) const
{
    std::string folder = givenFolder;
    while (folder.size() > 1 && folder.back() == '/')
        folder.pop_back();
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
