/*
 * Runs the cleanup scan. Each sub-step, in allCases order, either reads disk space or runs the
 * scanner built for it, then marks itself done and pauses. Results collect in a ScanState local to
 * one run, and total progress is a weighted sum of the per-step marks in m_stepProgresses. After
 * the last step, the kept groups become the fix payload and a summary, and a run with no
 * disk-space reading fails with CleanupScanError. Scan and fix each track their own task with a
 * cancellation token, which cancelScan and cancelFix cancel.
 */
#include "cleanup/CleanupService.h"

#include "engine/logging/DashboardLogger.h"
#include "shared/async/CancellablePause.h"
#include "shared/async/CancellationError.h"
#include "shared/async/ThreadPoolWork.h"
#include "shared/model/CleanupScanData.h"

#include "cleanup/CleanupScanError.h"
#include "cleanup/HomeFolderCheck.h"

#include <algorithm>

// Results of one scan run, keyed by sub-step, plus the disk-space reading; this lives only for one
// runScan call.
struct CleanupService::ScanState {
    std::optional<DiskSpace> diskSpace;
    std::map<CleanupSubStepId, FileScannerScanResult> results;
};

namespace {

UnifiedLogger junkScannerLogger()
{
    return UnifiedLogger(QStringLiteral("CleanupService"), QStringLiteral("JunkScanner"));
}

} // namespace

CleanupService::CleanupService(std::shared_ptr<const FileSystemServiceProviding> fileSystemService,
                               std::shared_ptr<DiskAccessAuthorizing> fileAccessPermissionsService,
                               Environment environment)
    : m_fileSystemService(std::move(fileSystemService))
    , m_fileAccessPermissionsService(std::move(fileAccessPermissionsService))
    , m_environment(std::move(environment))
{
    // Scanners exist from construction on, so the fix path can ask the junk scanner what it may
    // touch even before any scan.
    makeScanners();
}

CleanupService::~CleanupService() = default;

// The weights sum to 1.0, so all steps marked 1.0 give a total of 1.0. A value outside the enum
// weighs 0.
double CleanupService::weight(CleanupSubStepId step)
{
    switch (step) {
    case CleanupSubStepId::diskSpace: return 0.05;
    case CleanupSubStepId::junkFiles: return 0.45;
    case CleanupSubStepId::largeAndOldFiles: return 0.3;
    case CleanupSubStepId::duplicateFiles: return 0.2;
    }
    return 0;
}

void CleanupService::updateTotalProgress()
{
    double sum = 0;
    for (const CleanupSubStepId step : allCases<CleanupSubStepId>()) {
        const auto mark = m_stepProgresses.find(step);
        // A step with no mark counts as 0. Example: disk space and junk done, the others unmarked,
        // gives 0.05 + 0.45 = 0.5.
        sum += weight(step) * (mark == m_stepProgresses.end() ? 0.0 : mark->second);
    }
    // Clamped so the total always stays between 0 and 1.
    m_totalProgress.set(std::clamp(sum, 0.0, 1.0));
}

void CleanupService::cancelScan()
{
    m_scanTask.cancel();
    DashboardLogger::ServiceLogger::cancelled(ServiceArea::cleanupScan, DashboardOperationType::scan,
                                              QStringLiteral("User tapped cancel"));
}

void CleanupService::cancelFix()
{
    m_fixTask.cancel();
    DashboardLogger::ServiceLogger::cancelled(ServiceArea::cleanupFix, DashboardOperationType::fix,
                                              QStringLiteral("User tapped cancel"));
}

QCoro::Task<CleanupService::Outcome> CleanupService::scan()
{
    DashboardLogger::ServiceLogger::started(ServiceArea::cleanupScan, DashboardOperationType::scan);
    m_totalProgress.set(0);
    m_stepProgresses.clear();
    // Each scan starts with newly built scanners, created before the token is taken.
    makeScanners();
    const CancellationToken token = m_scanTask.begin();
    try {
        QCoro::Task<Outcome> task = runScan(token);
        Outcome outcome = co_await task;
        m_scanTask.finish(token);
        co_return outcome;
    } catch (const CancellationError&) {
        m_scanTask.finish(token);
        DashboardLogger::ServiceLogger::cancelled(ServiceArea::cleanupScan, DashboardOperationType::scan,
                                                  QStringLiteral("Task.cancel() caught in service"));
        throw CancellationError();
    } catch (const std::exception& error) {
        m_scanTask.finish(token);
        DashboardLogger::ServiceLogger::failed(ServiceArea::cleanupScan, DashboardOperationType::scan, error);
        throw;
    }
}

void CleanupService::makeScanners()
{
    m_junkScanner = std::make_unique<JunkScanner>(junkScannerLogger(), false, m_environment.junkLocations);
    m_largeOldScanner = std::make_unique<LargeOldFilesScanner>(m_environment.junkLocations.home);
    m_duplicateScanner = std::make_unique<DuplicateFilesScanner>(m_environment.junkLocations.home);
}

std::vector<CleanupService::FileScanStep> CleanupService::fileScanSteps() const
{
    // The duplicate step keeps duplicate groups; the other two steps keep cleanup groups.
    return {
        {CleanupSubStepId::junkFiles, m_junkScanner.get(), KeptGroups::cleanup},
        {CleanupSubStepId::largeAndOldFiles, m_largeOldScanner.get(), KeptGroups::cleanup},
        {CleanupSubStepId::duplicateFiles, m_duplicateScanner.get(), KeptGroups::duplicates},
    };
}

QCoro::Task<void> CleanupService::runFileScan(FileScanStep scan, ScanState& state, CancellationToken token)
{
    QCoro::Task<FileScannerScanResult> scanning = scan.scanner->scan(token);
    FileScannerScanResult result = co_await scanning;
    // A cancel that lands after the scanner returns still discards its result.
    token.throwIfCancelled();
    // Each step's result holds only its own kind of groups, as the payload takes them.
    if (scan.kept == KeptGroups::cleanup)
        result.duplicateGroups.reset();
    else
        result.cleanupGroups.reset();
    state.results[scan.step] = std::move(result);
}

QCoro::Task<void> CleanupService::runScanStep(CleanupSubStepId step, ScanState& state, CancellationToken token)
{
    if (step == CleanupSubStepId::diskSpace) {
        const auto fileSystem = m_fileSystemService;
        auto reading = runInThreadPool([fileSystem] { return fileSystem->getDiskSpace(); });
        // A failing disk-space read propagates out of the step and ends the scan.
        state.diskSpace = co_await reading;
    }
    for (const FileScanStep& scan : fileScanSteps()) {
        if (scan.step != step)
            continue;
        QCoro::Task<void> scanning = runFileScan(scan, state, token);
        co_await scanning;
    }
    // The step is marked complete before the pause, so its progress shows while the pause waits.
    m_stepProgresses[step] = 1.0;
    // A pause cut short by a cancel still completes the step.
    QCoro::Task<bool> pause = cancellablePause(token, m_environment.pauses[step]);
    co_await pause;
}

QCoro::Task<CleanupService::Outcome> CleanupService::runScan(CancellationToken token)
{
    // A home of "/" (or one holding system folders, or another user's) would
    // put the whole system in the scan's reach: refuse before any step runs.
    requireUsableHome(m_environment.junkLocations.home);
    ScanState state;
    const AppLogger& logger = DashboardLogger::fileSystemManager();
    // Steps run one after another, and total progress is recomputed after each.
    for (const CleanupSubStepId step : allCases<CleanupSubStepId>()) {
        token.throwIfCancelled();
        logger.info(QStringLiteral("🔍 Starting step: ") + QString::fromUtf8(rawValue(step)));
        QCoro::Task<void> running = runScanStep(step, state, token);
        co_await running;
        updateTotalProgress();
        logger.success(QStringLiteral("✅ Completed step: ") + QString::fromUtf8(rawValue(step)));
    }
    // Every mark is forced to 1.0 and the total is then set to 1.0 outright.
    for (const CleanupSubStepId step : allCases<CleanupSubStepId>())
        m_stepProgresses[step] = 1.0;
    updateTotalProgress();
    m_totalProgress.set(1.0);
    // The check comes only after every step ran and progress reached 1.0.
    if (!state.diskSpace)
        throw CleanupScanError();

    const auto groupsOf = [&](CleanupSubStepId step) {
        const auto found = state.results.find(step);
        // A missing result, or one without cleanup groups, yields an empty list.
        return found != state.results.end() && found->second.cleanupGroups ? *found->second.cleanupGroups
                                                                             : std::vector<GroupedCleanupSnapshot::Group>{};
    };
    CleanupFixPayload payload;
    payload.junk = groupsOf(CleanupSubStepId::junkFiles);
    payload.largeOld = groupsOf(CleanupSubStepId::largeAndOldFiles);
    if (const auto found = state.results.find(CleanupSubStepId::duplicateFiles);
        found != state.results.end() && found->second.duplicateGroups)
        payload.duplicates = *found->second.duplicateGroups;
    // The summary gets empty cleaned counts, since a scan deletes nothing.
    const CleanupScanData summary =
        CleanupScanData::fromGroups(payload.junk, payload.largeOld, payload.duplicates, {}, state.diskSpace);
    co_return Outcome{StepResult{DashboardMainStep::cleanup, StepState::completed, ScanStepData(summary)}, payload};
}
