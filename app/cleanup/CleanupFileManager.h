#pragma once

#include "cleanup/DeletionPerformanceReport.h"
#include "cleanup/FileDeletionError.h"
#include "cleanup/HomeBookmark.h"
#include "platform/FileStatus.h"
#include "platform/HomeFolder.h"
#include "shared/async/CancellationToken.h"
#include "shared/async/PendingWork.h"
#include "shared/logging/AppLogger.h"
#include "shared/model/FileIdentity.h"
#include "shared/model/FileUrl.h"

#include <QByteArray>
#include <QCoroTask>
#include <QObject>

#include <chrono>
#include <functional>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

// The size a deletion frees: a file's own size, for a folder the allocated
// sizes of its contents; 0 when unreadable.
std::uint64_t sizeToFree(const std::string& path);

// Carries out the deletions of the Cleanup fix, permanently (nothing goes to a
// trash), and reports what was freed.
//
// Nothing it removes is reached through a symbolic link: every folder from the
// home (for machine-wide folders, from "/") down to the item is opened without
// following links, a link is removed itself, and folders below are entered with
// O_NOFOLLOW, so a folder swapped for a link at any time leads nowhere. Mount
// points below an item are never entered. Items whose path is not valid UTF-8
// are never removed. With a home that cannot be the scope of a cleanup
// (HomeFolderCheck) nothing is removed. As root, folders outside the home are
// never emptied. Walks (measuring a package, removing, emptying) run on pool
// threads; the main thread only resolves the bookmark and the item's folder.
//
// Every removal, of every manager in every process (the window's two cleanup
// services, a headless run beside them), holds one lock while it judges an
// item and removes it: the lock file ".deletions.lock" beside the scan
// history. So a duplicate's check that a copy stays and the removal it allows
// are one step that no other deletion comes between. The wait for the lock is
// bounded; an item that could not get it is not deleted, and neither is
// anything after it in the same run.
class CleanupFileManager : public QObject {
    Q_OBJECT
public:
    // Measures what deleting an item frees; called on a pool thread.
    using SizeMeasurer = std::function<std::uint64_t(const std::string& path)>;

    // A comparison of two large copies holds the lock for seconds: a wait
    // this long means its holder is stuck.
    static constexpr std::chrono::milliseconds standardDeletionLockWait{60'000};

    explicit CleanupFileManager(AppLogger logger, std::string homePath = platform::homeFolderPath(),
                                HomeBookmarkResolver resolver = resolveHomeBookmark, QObject* parent = nullptr,
                                SizeMeasurer measurer = sizeToFree,
                                std::chrono::milliseconds deletionLockWait = standardDeletionLockWait);

    // The lock file every deletion holds, beside the scan history (its folder
    // is made when missing).
    static QString deletionLockPath();

    struct FileDeletionOutcome {
        std::int64_t deletedCount = 0;
        std::uint64_t freedBytes = 0;
        std::vector<FileUrl> notDeletedURLs;
        // Of the not deleted, those with nothing at their path any more when
        // their turn came (another clean, or the user, took them first).
        std::vector<FileUrl> alreadyGoneURLs;
    };

    // The item about to go, as the removal found it: its folder reached from
    // the home down without following a link, and the item itself (never
    // followed).
    struct Candidate {
        int folderFd;
        std::string name;
        platform::FileStatus found;
    };
    // Why a file about to be deleted must stay after all; nothing when it may go.
    using ReasonToLeave = std::function<std::optional<FileDeletionError::Kind>(const Candidate&)>;

    // One finding of a scan to delete, and what must still hold of it.
    struct FileDeletion {
        FileUrl url;
        // The file as the scan measured it: found otherwise (another inode,
        // size, modification or change time), or measured without a change
        // time, it is left as changed since the scan.
        std::optional<FileIdentity> scanned;
        // Asked on a pool thread just before the removal, once the file was
        // found as scanned; the removal follows at once unless another item
        // has come at the name meanwhile.
        ReasonToLeave reasonToLeave;
    };

    // Deletes each file under the home folder's bookmark, one at a time, on the
    // main thread's turn. Throws only CancellationError (checked before each file).
    QCoro::Task<FileDeletionOutcome> deleteFiles(std::vector<FileUrl> urls, QByteArray bookmarkData,
                                                 CancellationToken token);
    // The same for findings of a scan: a file left after its checks is one not deleted.
    QCoro::Task<FileDeletionOutcome> deleteScannedFiles(std::vector<FileDeletion> files, QByteArray bookmarkData,
                                                        CancellationToken token);
    // One file; throws FileDeletionError, BookmarkResolutionError,
    // UnusableHomeError or the removal error.
    QCoro::Task<void> deleteItem(FileUrl url, QByteArray bookmarkData);
    // Empties each folder (it stays, and so do its hidden top-level entries).
    // Never fails and is not cancelled with its caller; the report names the
    // folders that the lock kept it from emptying.
    QCoro::Task<DeletionPerformanceReport> emptyFolders(std::vector<FileUrl> folders);

    // Why this manager's deletions stopped: the text of the failure to take
    // the deletion lock, after which its run deletes nothing more. Nothing
    // while every turn was had.
    std::optional<std::string> lockUnavailable() const;

    // The walk of one folder, run off the main thread.
    std::optional<DeletionFolderResult> deleteContents(const std::string& folder) const;

signals:
    // Progress of the running operation, 0 to 1. Replays nothing.
    void progress(double fraction);

private:
    // deleteItem(), measuring first what the removal frees when asked to.
    QCoro::Task<std::uint64_t> removeUnderBookmark(FileDeletion file, QByteArray bookmarkData, bool measure);
    void emptyFolder(int folderFd, const std::string& folderPath, std::vector<DeletedFileEntry>& deleted) const;
    void reportInvalidName(const std::string& path) const;
    void reportFolderProblem(const std::string& path, int error) const;

    AppLogger m_logger;
    std::string m_home;
    HomeBookmarkResolver m_resolver;
    SizeMeasurer m_measurer;
    std::chrono::milliseconds m_deletionLockWait;
    // Found once, on the main thread, as the manager is made.
    QString m_deletionLockPath;

    // Why a turn of the deletion lock could not be had, once it could not:
    // the rest of the run (a manager serves one) then deletes nothing rather
    // than wait again for each item.
    void noteLockUnavailable(const std::string& failure) const;
    mutable std::mutex m_lockFailureMutex;
    mutable std::optional<std::string> m_lockFailure;

    // Last, so the manager's end first waits for its work on other threads.
    PendingWork m_pendingWork;
};
