#pragma once

#include "cleanup/CleanupFileManager.h"
#include "cleanup/DuplicateFilesScanner.h"
#include "cleanup/HomeBookmark.h"
#include "cleanup/JunkScanner.h"
#include "cleanup/LargeOldFilesScanner.h"
#include "engine/contracts/DashboardCleanupServiceType.h"
#include "engine/contracts/FileSystemServiceProviding.h"
#include "shared/permissions/DiskAccessAuthorizing.h"
#include "shared/async/PublishedValue.h"
#include "shared/async/TaskHandle.h"
#include "shared/model/CleanupDeletionSelection.h"
#include "shared/model/CleanupFixPayload.h"
#include "shared/model/CleanupSubStepId.h"
#include "shared/model/GrandScanFixMode.h"
#include "shared/model/JunkLocations.h"
#include "shared/model/StepResult.h"

#include <QByteArray>
#include <QCoroTask>

#include <chrono>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <utility>
#include <vector>

// Where the scanners and the deletion look, and how long the scan pauses
// after each step (tests shorten the pauses).
struct CleanupServiceEnvironment {
    JunkLocations junkLocations = JunkLocations::current();
    HomeBookmarkResolver bookmarkResolver = resolveHomeBookmark;
    // How long a deletion waits for its turn while another holds it.
    std::chrono::milliseconds deletionLockWait = CleanupFileManager::standardDeletionLockWait;
    std::map<CleanupSubStepId, std::chrono::milliseconds> pauses = {
        {CleanupSubStepId::diskSpace, std::chrono::seconds(1)},
        {CleanupSubStepId::junkFiles, std::chrono::seconds(3)},
        {CleanupSubStepId::largeAndOldFiles, std::chrono::seconds(2)},
        {CleanupSubStepId::duplicateFiles, std::chrono::seconds(2)}};
};


// The Cleanup area's service for the scan and fix engines, on the main thread.
//
// A scan reads the disk space, then runs the junk, the large-and-old and the
// duplicate scanners one after another, each off the main thread, and publishes
// a weighted total progress. A fix empties junk folders and deletes the chosen
// large-and-old files and duplicate copies permanently, but only items that the
// scan being fixed listed: anything else in a selection is refused.
class CleanupService final : public DashboardCleanupServiceType {
public:
    using Outcome = DashboardCleanupServiceType::Outcome;
    // The sub-steps a fix may act on; absent means none.
    using FixScope = std::optional<CleanupFixScope>;

    using Environment = CleanupServiceEnvironment;

    CleanupService(std::shared_ptr<const FileSystemServiceProviding> fileSystemService,
                   std::shared_ptr<DiskAccessAuthorizing> fileAccessPermissionsService,
                   Environment environment = CleanupServiceEnvironment());
    ~CleanupService() override;

    QCoro::Task<Outcome> scan() override;
    // The fix of all four sub-steps, without a selection.
    QCoro::Task<Outcome> fix(CleanupFixPayload payload, GrandScanFixMode mode) override;
    QCoro::Task<Outcome> fix(CleanupFixPayload payload, GrandScanFixMode mode, FixScope scope,
                             std::optional<CleanupDeletionSelection> selection) override;

    // Total progress, 0 to 1, without repeated values; current value first.
    Publisher<double> progressPublisher() const override { return m_totalProgress.publisher(); }
    double totalProgress() const { return m_totalProgress.value(); }

    void cancelScan() override;
    void cancelFix() override;

    static double weight(CleanupSubStepId step);

private:
    struct ScanState;

    QCoro::Task<Outcome> runScan(CancellationToken token);
    QCoro::Task<Outcome> runFix(CleanupFixPayload payload, GrandScanFixMode mode, FixScope scope,
                                std::optional<CleanupDeletionSelection> selection, CancellationToken token);
    QCoro::Task<void> runScanStep(CleanupSubStepId step, ScanState& state, CancellationToken token);
    // The groups a file scan's step keeps of its scanner's result.
    enum class KeptGroups { cleanup, duplicates };
    // One file-scanning step: its scanner and the groups it keeps.
    struct FileScanStep {
        CleanupSubStepId step;
        FileScannerProviding* scanner;
        KeptGroups kept;
    };
    // The three file scans (junk, large and old, duplicates), one row each.
    std::vector<FileScanStep> fileScanSteps() const;
    QCoro::Task<void> runFileScan(FileScanStep scan, ScanState& state, CancellationToken token);
    // Fresh scanners for a scan, over the environment's folders.
    void makeScanners();
    void updateTotalProgress();
    void updateFixProgress(const std::vector<CleanupSubStepId>& steps, CleanupSubStepId completed);
    QByteArray requireHomeBookmark() const;
    static std::vector<CleanupSubStepId> fixSteps(const FixScope& scope);

    std::shared_ptr<const FileSystemServiceProviding> m_fileSystemService;
    std::shared_ptr<DiskAccessAuthorizing> m_fileAccessPermissionsService;
    Environment m_environment;
    PublishedValue<double> m_totalProgress{0.0, PublishedRepeats::Skip};
    std::map<CleanupSubStepId, double> m_stepProgresses;
    TaskHandle m_scanTask;
    TaskHandle m_fixTask;
    std::unique_ptr<JunkScanner> m_junkScanner;
    std::unique_ptr<LargeOldFilesScanner> m_largeOldScanner;
    std::unique_ptr<DuplicateFilesScanner> m_duplicateScanner;
};
