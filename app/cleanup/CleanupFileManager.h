#pragma once

#include "cleanup/DeletionPerformanceReport.h"
#include "cleanup/HomeBookmark.h"
#include "shared/async/CancellationToken.h"
#include "shared/logging/AppLogger.h"
#include "shared/model/FileUrl.h"
#include "shared/model/JunkLocations.h"

#include <QByteArray>
#include <QCoroTask>
#include <QObject>

#include <optional>
#include <string>
#include <vector>

// Carries out the deletions of the Cleanup fix, permanently (nothing goes to a
// trash), and reports what was freed.
//
// Nothing it removes is reached through a symbolic link: a link is removed
// itself, folders are entered with O_NOFOLLOW. Items whose path is not valid
// UTF-8 are never removed. As root, folders outside the home are never emptied.
class CleanupFileManager : public QObject {
    Q_OBJECT
public:
    explicit CleanupFileManager(AppLogger logger, std::string homePath = currentHomeFolderPath(),
                                HomeBookmarkResolver resolver = resolveHomeBookmark, QObject* parent = nullptr);

    struct FileDeletionOutcome {
        std::int64_t deletedCount = 0;
        std::uint64_t freedBytes = 0;
        std::vector<FileUrl> notDeletedURLs;
    };

    // Deletes each file under the home folder's bookmark, one at a time, on the
    // main thread's turn. Throws only CancellationError (checked before each file).
    QCoro::Task<FileDeletionOutcome> deleteFiles(std::vector<FileUrl> urls, QByteArray bookmarkData,
                                                 CancellationToken token);
    // One file; throws FileDeletionError, BookmarkResolutionError or the removal error.
    QCoro::Task<void> deleteItem(FileUrl url, QByteArray bookmarkData);
    // Empties each folder (it stays, and so do its hidden top-level entries).
    // Never fails and is not cancelled with its caller.
    QCoro::Task<DeletionPerformanceReport> emptyFolders(std::vector<FileUrl> folders);

    // The walk of one folder, run off the main thread.
    std::optional<DeletionFolderResult> deleteContents(const std::string& folder) const;

signals:
    // Progress of the running operation, 0 to 1. Replays nothing.
    void progress(double fraction);

private:
    void reportInvalidName(const std::string& path) const;

    AppLogger m_logger;
    std::string m_home;
    HomeBookmarkResolver m_resolver;
};

// The size a deletion frees: a file's own size, for a folder the allocated
// sizes of its contents; 0 when unreadable.
std::uint64_t sizeToFree(const std::string& path);
