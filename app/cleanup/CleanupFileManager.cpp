#include "cleanup/CleanupFileManager.h"

#include "cleanup/FileDeletionError.h"
#include "cleanup/HomeItemWalk.h"
#include "platform/FileTreeWalker.h"
#include "platform/SafeRemoval.h"
#include "shared/async/CancellationError.h"
#include "cleanup/PoolWork.h"
#include <QCoroFuture>

#include <QPointer>

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <cerrno>
#include <climits>
#include <cstdlib>
#include <system_error>

namespace {

double secondsSince(std::chrono::steady_clock::time_point start)
{
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

std::optional<std::string> realPath(const std::string& path)
{
    char resolved[PATH_MAX];
    if (!::realpath(path.c_str(), resolved))
        return std::nullopt;
    return std::string(resolved);
}

// The folder part resolved, the last component kept as it is: resolving a
// final symbolic link would delete what it points to instead of the link.
std::optional<std::string> resolvedParentPath(const std::string& path)
{
    const std::string standardized = standardizedPath(path);
    const size_t slash = standardized.find_last_of('/');
    if (slash == std::string::npos || slash + 1 == standardized.size())
        return std::nullopt;
    const auto folder = realPath(slash == 0 ? "/" : standardized.substr(0, slash));
    if (!folder)
        return std::nullopt;
    return (*folder == "/" ? std::string() : *folder) + "/" + standardized.substr(slash + 1);
}

enum class RemovalOutcome { removed, notFound, notDeletable, failed };

} // namespace

std::uint64_t sizeToFree(const std::string& path)
{
    struct stat status {};
    if (::lstat(path.c_str(), &status) != 0)
        return 0;
    if (S_ISDIR(status.st_mode))
        return std::uint64_t(HomeItemWalk::packageSize(path));
    return std::uint64_t(status.st_size);
}

CleanupFileManager::CleanupFileManager(AppLogger logger, std::string homePath, HomeBookmarkResolver resolver,
                                       QObject* parent)
    : QObject(parent)
    , m_logger(std::move(logger))
    , m_home(std::move(homePath))
    , m_resolver(std::move(resolver))
{
}

void CleanupFileManager::reportInvalidName(const std::string& path) const
{
    m_logger.warning(QStringLiteral("Left alone an item whose path is not valid UTF-8: %1")
                         .arg(QString::fromUtf8(path.data(), qsizetype(path.size()))));
}

QCoro::Task<CleanupFileManager::FileDeletionOutcome>
CleanupFileManager::deleteFiles(std::vector<FileUrl> urls, QByteArray bookmarkData, CancellationToken token)
{
    FileDeletionOutcome outcome;
    if (urls.empty()) {
        emit progress(1.0);
        co_return outcome;
    }
    const double total = double(urls.size());
    for (std::size_t i = 0; i < urls.size(); ++i) {
        token.throwIfCancelled();
        const FileUrl& url = urls[i];
        const std::uint64_t size = sizeToFree(url.path());
        try {
            QCoro::Task<void> deletion = deleteItem(url, bookmarkData);
            co_await deletion;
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
    const ResolvedHomeBookmark bookmark = m_resolver(bookmarkData);
    if (bookmark.isStale) {
        m_logger.error(QStringLiteral("Bookmark is stale."));
        throw FileDeletionError(FileDeletionError::Kind::bookmarkStale);
    }
    const auto scope = realPath(bookmark.path);
    if (!scope) {
        m_logger.error(QStringLiteral("Failed to access security-scoped resource."));
        throw FileDeletionError(FileDeletionError::Kind::cannotAccessSecurityScope);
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
        struct stat status {};
        if (::lstat(givenPath.c_str(), &status) != 0)
            throw FileDeletionError(FileDeletionError::Kind::fileNotFound);
        m_logger.error(QStringLiteral("File is outside of security scope: %1")
                           .arg(QString::fromStdString(url.absoluteString())));
        throw FileDeletionError(FileDeletionError::Kind::fileOutsideSecurityScope);
    }

    const std::string path = *filePath;
    const auto reporter = [this](const std::string& invalid) { reportInvalidName(invalid); };
    auto removal = startInPool([path, reporter]() -> std::pair<RemovalOutcome, int> {
        struct stat status {};
        if (::lstat(path.c_str(), &status) != 0)
            return {RemovalOutcome::notFound, errno};
        if (!platform::isDeletableItem(path))
            return {RemovalOutcome::notDeletable, EACCES};
        const int result = platform::SafeRemoval(reporter).removeItem(path);
        return {result == 0 ? RemovalOutcome::removed : RemovalOutcome::failed, result};
    });
    const auto [outcome, errorNumber] = co_await removal;
    switch (outcome) {
    case RemovalOutcome::removed:
        co_return;
    case RemovalOutcome::notFound:
        throw FileDeletionError(FileDeletionError::Kind::fileNotFound);
    case RemovalOutcome::notDeletable:
        throw FileDeletionError(FileDeletionError::Kind::fileNotDeletable);
    case RemovalOutcome::failed:
        break;
    }
    throw std::system_error(errorNumber, std::generic_category());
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
        auto walk = startInPool([self, folder]() -> std::optional<DeletionFolderResult> {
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

namespace {

struct FolderEmptier {
    const platform::SafeRemoval& removal;
    const std::function<void(const std::string&)>& reportInvalid;

    // Empties the open folder; returns whether anything was removed below it.
    bool empty(int folderFd, const std::string& folderPath, std::vector<DeletedFileEntry>& deleted) const
    {
        const int streamFd = ::dup(folderFd);
        DIR* stream = streamFd >= 0 ? ::fdopendir(streamFd) : nullptr;
        if (!stream) {
            if (streamFd >= 0)
                ::close(streamFd);
            return false;  // an unreadable folder counts as empty
        }
        std::vector<std::string> names;
        while (const dirent* item = ::readdir(stream)) {
            const std::string name(item->d_name);
            if (name != "." && name != ".." && name.front() != '.')
                names.push_back(name);
        }
        ::closedir(stream);

        const std::size_t before = deleted.size();
        for (const std::string& name : names) {
            const std::string path = folderPath + "/" + name;
            if (!platform::isValidUtf8(name)) {
                reportInvalid(path);
                continue;
            }
            struct stat status {};
            if (::fstatat(folderFd, name.c_str(), &status, AT_SYMLINK_NOFOLLOW) != 0)
                continue;
            if (S_ISDIR(status.st_mode)) {
                const int childFd = ::openat(folderFd, name.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
                if (childFd < 0)
                    continue;
                const bool removedSome = empty(childFd, path, deleted);
                ::close(childFd);
                if (removedSome)
                    removal.removeEntry(folderFd, name, path);  // with its hidden leftovers; errors ignored
                continue;
            }
            // Files, and links themselves (never what they point to).
            if (::unlinkat(folderFd, name.c_str(), 0) == 0)
                deleted.push_back({path, S_ISREG(status.st_mode) || S_ISLNK(status.st_mode) ? std::uint64_t(status.st_size) : 0});
        }
        return deleted.size() > before;
    }
};

} // namespace

std::optional<DeletionFolderResult> CleanupFileManager::deleteContents(const std::string& givenFolder) const
{
    std::string folder = givenFolder;
    while (folder.size() > 1 && folder.back() == '/')
        folder.pop_back();
    if (::geteuid() == 0 && !platform::isPathInside(folder, m_home))
        return std::nullopt;  // machine-wide folders are never emptied as root
    const auto started = std::chrono::steady_clock::now();
    const int folderFd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    if (folderFd < 0)
        return std::nullopt;  // missing, or a symbolic link
    const std::function<void(const std::string&)> reporter = [this](const std::string& path) { reportInvalidName(path); };
    const platform::SafeRemoval removal(reporter);
    DeletionFolderResult result{folder, {}, 0};
    FolderEmptier{removal, reporter}.empty(folderFd, folder, result.deletedFiles);
    ::close(folderFd);
    if (result.deletedFiles.empty())
        return std::nullopt;
    result.elapsedSeconds = secondsSince(started);
    return result;
}
