#pragma once

#include "engine/storage/DashboardScanHistoryStorable.h"
#include "shared/logging/AppLogger.h"

#include <QString>
#include <QThreadPool>

#include <memory>

// The scan-history file: one ScanResult as compact JSON in
// $XDG_DATA_HOME/Redivodivi/<fileName> (XDG_DATA_HOME defaults to
// ~/.local/share). The location is resolved at each use, so a test's temporary
// home applies at once.
//
// Every store runs its file work on a thread of its own, one operation at a
// time in call order, so updateStep()'s read-change-write never interleaves
// with another operation of the same store. Stores of different sections share
// only the file; each write replaces it atomically (temporary file in the same
// folder, then rename), so a reader sees either no file or one whole record.
//
// The file is the application's own: it is never read or written through a
// link (a link at its name is refused on reading and replaced on writing),
// anything but a regular file there reads as a damaged history, and a file
// beyond the size limit is not read at all.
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

private:
    void saveNow(const ScanResult& result) const;
    std::optional<ScanResult> loadNow() const;
    void clearNow() const;
    void updateStepNow(const StepResult& result) const;

    AppLogger m_logger;
    QString m_fileName;
    std::unique_ptr<QThreadPool> m_queue;
};
