/*
 * Keeps the coordinator side of the scan and fix flows in published values; each setter publishes
 * its value and then passes the matching Change to the owner's handler. The begin calls and reset
 * rebuild the rows and figures. Engine reports edit copies of the rows and results, which are then
 * republished whole. When a Cleanup row completes, a detached read loads the Cleanup fix payload
 * from storage. m_payloadRead restarts for each read and is cancelled on destruction, so only the
 * newest read that is still alive stores its findings.
 */
#include "engine/EngineFlowState.h"

#include "engine/logging/DashboardLogger.h"
#include "engine/storage/DashboardStorageService.h"
#include "shared/async/DetachedTask.h"

#include <QStringList>

#include <algorithm>
#include <utility>


namespace {

// The overall progress is logged at each whole percent.
constexpr int progressLogStepPercent = 1;

// reset swaps in a new logger, so nothing the old one tracked carries over into the next flow.
ScanProgressLogger freshProgressLogger()
{
    return ScanProgressLogger(DashboardLogger::sharedViewModel(), progressLogStepPercent);
}

// One idle row at progress 0 for each area, in order; an area listed twice gives two rows, and
// updates then reach only the first.
std::vector<DashboardStep> freshRows(DashboardOperationType operation, const std::vector<DashboardMainStep>& areas)
{
    std::vector<DashboardStep> rows;
    for (DashboardMainStep area : areas)
        rows.push_back(EngineFlowState::freshRow(operation, area));
    return rows;
}

} // namespace

// An empty handler is allowed: notify checks it before calling.
EngineFlowState::EngineFlowState(std::shared_ptr<DashboardStorageService> storageService, ChangeHandler onChange)
    : m_storageService(std::move(storageService))
    , m_onChange(std::move(onChange))
    , m_overallProgressLogger(freshProgressLogger())
{
}

EngineFlowState::~EngineFlowState()
{
    // A payload read still waiting on the disk touches nothing of this once it resumes.
    m_payloadRead.cancel();
}

bool EngineFlowState::acceptsFixStart(ActionStatus status)
{
    // A fix may start from idle and from any completed, failed or cancelled state.
    return status != ActionStatus::fixing && status != ActionStatus::scanning;
}

void EngineFlowState::beginScan(const std::vector<DashboardMainStep>& areas)
{
    // Each setter notifies, so the owner hears scanProgress, then status, then steps; results and
    // findings are kept.
    setScanProgress(0.0);
    setStatus(ActionStatus::scanning);
    setSteps(freshRows(DashboardOperationType::scan, areas));
}

bool EngineFlowState::beginFix(const std::vector<DashboardMainStep>& areas)
{
    if (!acceptsFixStart())
        return false;
    // Both figures are reset, the scan's as well; results and Cleanup findings are kept for the
    // fix to act on.
    setScanProgress(0.0);
    setFixProgress(0.0);
    setStatus(ActionStatus::fixing);
    setSteps(freshRows(DashboardOperationType::fix, areas));
    return true;
}

void EngineFlowState::reset()
{
    // Every setter below notifies, so the owner hears each field go back to its empty value.
    setStatus(ActionStatus::idle);
    setSteps({});
    setResults({});
    setScanProgress(0.0);
    setFixProgress(0.0);
    setCurrentStepId(std::nullopt);
    m_overallProgressLogger = freshProgressLogger();
    keepCleanupFindings({});
    m_junkVersion.set(0);
    m_largeOldVersion.set(0);
    m_duplicateVersion.set(0);
}

void EngineFlowState::removeResults(DashboardMainStep area)
{
    std::vector<StepResult> kept = results();
    std::erase_if(kept, [area](const StepResult& result) { return result.stepId == area; });
    setResults(std::move(kept));
}

void EngineFlowState::setStatus(ActionStatus status)
{
    // Recorded even when the status does not change: setting scanning twice leaves previousStatus
    // at scanning.
    m_previousStatus = this->status();
    m_status.set(status);
    notify(Change::status);
}

bool EngineFlowState::updateStepState(const DashboardStepId& id, StepState state)
{
    std::vector<DashboardStep> rows = steps();
    // Only the first row whose id matches is changed.
    const auto row = std::find_if(rows.begin(), rows.end(), [&](const DashboardStep& step) { return step.id == id; });
    if (row == rows.end())
        return false;
    row->state = state;
    setSteps(std::move(rows));

    // Order of effects: rows, then current step, then status, then the Cleanup read. For example,
    // a scan row reported inProgress after fixCompleted makes the status scanning, with
    // fixCompleted as previousStatus.
    if (state == StepState::inProgress)
        setCurrentStepId(id);
    if (id.type == DashboardOperationType::scan && state == StepState::inProgress && status() != ActionStatus::scanning)
        setStatus(ActionStatus::scanning);
    // Matches a completed Cleanup row of either operation, scan or fix.
    if (id.step == DashboardMainStep::cleanup && state == StepState::completed)
        startCleanupPayloadRead();
    return true;
}

void EngineFlowState::updateStepProgress(const DashboardStepId& id, double progress)
{
    std::vector<DashboardStep> rows = steps();
    const auto row = std::find_if(rows.begin(), rows.end(), [&](const DashboardStep& step) { return step.id == id; });
    // An unlisted row returns without publishing or notifying.
    if (row == rows.end())
        return;
    row->progress = progress;
    setSteps(std::move(rows));
}

void EngineFlowState::updateOverallProgress(double progress)
{
    // The label picks the log line. In any other status the figure is dropped, so a late report
    // after a run ends moves neither figure.
    if (status() == ActionStatus::fixing) {
        m_overallProgressLogger.log(QStringLiteral("Fix"), progress);
        setFixProgress(progress);
    } else if (status() == ActionStatus::scanning) {
        m_overallProgressLogger.log(QStringLiteral("Scan"), progress);
        setScanProgress(progress);
    }
}

void EngineFlowState::storeStepResult(const StepResult& result)
{
    std::vector<StepResult> stored = results();
    const auto existing = std::find_if(stored.begin(), stored.end(),
                                       [&](const StepResult& kept) { return kept.stepId == result.stepId; });
    // Keyed by area, so each call keeps at most one result for an area that was not already listed
    // twice.
    if (existing != stored.end())
        *existing = result;
    else
        stored.push_back(result);
    setResults(std::move(stored));
}

double EngineFlowState::currentProgress() const
{
    switch (status()) {
    case ActionStatus::fixing: return fixProgress();
    case ActionStatus::scanning: return scanProgress();
    default: return 0.0;
    }
}

void EngineFlowState::startCleanupPayloadRead()
{
    // Started from an engine's report: the read begins once the report has
    // returned. A newer read replaces this one; only the newest keeps what it reads.
    const CancellationToken token = m_payloadRead.restart();
    // `this` is captured raw; the token check at the start and the one after the storage await are
    // what keep a cancelled read away from it.
    startDetached(
        [this, token]() -> QCoro::Task<void> {
            if (token.isCancelled())
                co_return;
            auto loading = loadCleanupPayload(token);
            co_await loading;
        },
        DetachedStart::afterCallerReturns);
}

QCoro::Task<void> EngineFlowState::loadCleanupPayload(CancellationToken token)
{
    // Held in a local so the storage service outlives the await.
    const std::shared_ptr<DashboardStorageService> storage = m_storageService;
    const AppLogger& log = DashboardLogger::viewModel();
    log.info(QStringLiteral("✅ Cleanup scan completed — loading payload..."));
    auto loading = storage->loadCleanupFixPayload();
    const std::optional<CleanupFixPayload> payload = co_await loading;
    // A newer read or the destructor cancelled the token while storage worked; returning here
    // touches nothing of `this`.
    if (token.isCancelled())
        co_return;
    // Finished before the check for an absent payload, so a missing payload still ends the read.
    // The findings read earlier stay in place.
    m_payloadRead.finish(token);
    if (!payload) {
        log.warning(QStringLiteral("⚠️ Cleanup payload not found after scan completion"));
        co_return;
    }
    keepCleanupFindings(*payload);
    log.info(QStringList{QStringLiteral("📦 Cleanup payload loaded:"),
                         QStringLiteral("• junk=%1").arg(payload->junk.size()),
                         QStringLiteral("• largeOld=%1").arg(payload->largeOld.size()),
                         QStringLiteral("• duplicates=%1").arg(payload->duplicates.size())});
}

void EngineFlowState::keepCleanupFindings(const CleanupFixPayload& payload)
{
    // The three lists are set together and one cleanupGroups change covers them; the empty payload
    // from reset clears all three.
    m_junkGroups.set(payload.junk);
    m_largeOldGroups.set(payload.largeOld);
    m_duplicateGroups.set(payload.duplicates);
    notify(Change::cleanupGroups);
}

void EngineFlowState::setSteps(std::vector<DashboardStep> steps)
{
    // Each setter publishes first and notifies second, so the owner's handler reads the new value.
    m_steps.set(std::move(steps));
    notify(Change::steps);
}

void EngineFlowState::setResults(std::vector<StepResult> results)
{
    m_results.set(std::move(results));
    notify(Change::results);
}

void EngineFlowState::setScanProgress(double progress)
{
    m_scanProgress.set(progress);
    notify(Change::scanProgress);
}

void EngineFlowState::setFixProgress(double progress)
{
    m_fixProgress.set(progress);
    notify(Change::fixProgress);
}

void EngineFlowState::setCurrentStepId(std::optional<DashboardStepId> id)
{
    m_currentStepId.set(std::move(id));
    notify(Change::currentStep);
}

void EngineFlowState::notify(Change what) const
{
    if (m_onChange)
        m_onChange(what);
}

DashboardStep EngineFlowState::freshRow(DashboardOperationType operation, DashboardMainStep area)
{
    // Idle with progress 0, as freshRows builds every row.
    return DashboardStep{DashboardStepId{operation, area}, StepState::idle, 0.0};
}

QString EngineFlowState::statusName(ActionStatus status)
{
    switch (status) {
    case ActionStatus::idle: return QStringLiteral("idle");
    case ActionStatus::scanning: return QStringLiteral("scanning");
    case ActionStatus::scanFailed: return QStringLiteral("scanFailed");
    case ActionStatus::scanCompleted: return QStringLiteral("scanCompleted");
    case ActionStatus::scanCanceled: return QStringLiteral("scanCanceled");
    case ActionStatus::fixing: return QStringLiteral("fixing");
    case ActionStatus::fixCompleted: return QStringLiteral("fixCompleted");
    case ActionStatus::fixFailed: return QStringLiteral("fixFailed");
    case ActionStatus::fixCanceled: return QStringLiteral("fixCanceled");
    }
    // A value outside the listed cases gives an empty name.
    return {};
}
