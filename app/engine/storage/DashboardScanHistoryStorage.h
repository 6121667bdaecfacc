#pragma once

#include "engine/storage/DashboardScanHistoryStorable.h"
#include "platform/ExclusiveFileLock.h"
#include "platform/WorkerPool.h"
#include "shared/logging/AppLogger.h"

#include <QString>

#include <cstdint>

#include <memory>
#include <optional>

// The scan-history file: one ScanResult as compact JSON in
// $XDG_DATA_HOME/Redivodivi/<fileName> (XDG_DATA_HOME defaults to
// ~/.local/share). The location is read from the environment when each
// operation is asked, on the asking thread, and the operation works there even
// when it runs after the environment changed: a record is stored in the home
// it was asked for, and the storage thread never reads the environment while
// another thread may set it.
//
// Every store runs its file work on a thread of its own, one operation at a
// time in call order. Stores of different sections, and other processes (a
// second headless run), share the file: every change of it (save, clear, and
// updateStep()'s read-change-write as one turn) holds an exclusive lock on the
// hidden lock file beside it (.<fileName>.lock), so no update is lost to another read
// before it. Each write replaces the file atomically (temporary file in the
// same folder, then rename), so a reader needs no lock: it sees either no file
// or one whole record.
//
// The file is the application's own: it is never read or written through a
// link (a link at its name is refused on reading and replaced on writing),
// anything but a regular file there reads as a damaged history, and a file
// beyond the size limit is not read at all. The lock file is opened beneath
// the data folder like the history; a link, FIFO or other non-file at its
// name is replaced by an empty file. A write that cannot be made (a folder at
// either name) is logged and counted (failedChanges). The temporary files of
// writes that were killed before their rename are removed by the next write.
class DashboardScanHistoryStorage final : public DashboardScanHistoryStorable {
public:
    static constexpr const char* defaultFileName = "dashboard_scan_history.json";
    static constexpr const char* applicationFolderName = "Redivodivi";
    // A record holds summaries only and takes a few kilobytes; this leaves
    // room for thousands of startup items while keeping a planted file from
    // taking the machine's memory.
    static constexpr qint64 maximumFileBytes = 8 << 20;

    DashboardScanHistoryStorage(AppLogger logger, QString fileName);
    // With the dashboard's history logger and the standard file name.
    DashboardScanHistoryStorage();
    ~DashboardScanHistoryStorage() override;

    QCoro::Task<void> save(ScanResult result) override;
    QCoro::Task<std::optional<ScanResult>> load() override;
    QCoro::Task<void> clear() override;
    QCoro::Task<void> updateStep(StepResult result) override;

    // The file's path; creates the application folder when it is missing.
    QString fileURL() const;
    // The application folder that holds the file, not created.
    static QString folderPath();
    // The lock file that guards the history file at `path`.
    static QString lockFilePath(const QString& path);
    // How many changes of the history (a save, an area's update, a clear)
    // failed in this process so far, whichever store made them. A caller that
    // must not report a run as done when its record was lost compares the
    // count before and after.
    static std::uint64_t failedChanges();

private:
    // Where one operation works, fixed when it is asked.
    struct Location {
        QString dataHome;  // the XDG data folder
        QString base;      // the stored folders' base that holds it (storedFolderBase)
        QString file;      // the history file in the application folder
    };
    Location locationNow() const;
    // Creates the application folder when it is missing.
    void ensureFolder(const Location& location) const;

    // Holds the history's lock until the result is destroyed; nothing (and a
    // log line) when it cannot be taken.
    std::optional<platform::ExclusiveFileLock> lockFile(const Location& location) const;
    void saveNow(const Location& location, const ScanResult& result) const;
    // The write alone, under a lock its caller holds.
    void writeNow(const Location& location, const ScanResult& result) const;
    std::optional<ScanResult> loadNow(const Location& location) const;
    void clearNow(const Location& location) const;
    void updateStepNow(const Location& location, const StepResult& result) const;

    AppLogger m_logger;
    QString m_fileName;
    std::unique_ptr<platform::WorkerPool> m_queue;
};
