/*
 * Implements the fix engine's hooks on the shared AreaRunEngine skeleton. startFix removes
 * repeated areas and records one fix intent per area before starting the run. prepareArea reads
 * that intent and the area's stored fix payload, and wraps them into an operation that fixArea
 * carries out through the area's service. keepAreaOutcome writes the returned payload back to
 * temporary fix storage and the result into scan history, then informs the coordinator.
 * m_stepIntents is the state shared across these steps: it is rebuilt on each start and emptied by
 * clearRunState, and prepareArea treats a missing intent as cancellation.
 */
#include "engine/FixEngine.h"

#include "engine/contracts/PayloadError.h"
#include "engine/contracts/ServiceError.h"
#include "engine/logging/DashboardLogger.h"
#include "shared/async/CancellationError.h"

#include <algorithm>

namespace {

StepFixIntent intentFor(DashboardMainStep area, GrandScanFixMode mode, const std::optional<CleanupFixScope>& scope,
                        const std::optional<CleanupDeletionSelection>& selection)
{
    switch (area) {
    case DashboardMainStep::cleanup: return StepFixIntent::cleanup(mode, scope, selection);
    case DashboardMainStep::performance: return StepFixIntent::performance(mode);
    case DashboardMainStep::security: return StepFixIntent::security(mode);
    }
    // Reached only when area holds a value outside the three cases; such an area gets a Security
    // intent.
    return StepFixIntent::security(mode);
}

// An empty cleanup payload leaves the Cleanup area nothing to fix.
bool isEmptyCleanupPayload(DashboardMainStep area, const FixPayloadDraft& payload)
{
    // A missing cleanup payload is not counted as empty here, and payloads of other areas never
    // are.
    return area == DashboardMainStep::cleanup && payload.cleanup() && payload.cleanup()->isEmpty();
}

} // namespace

std::shared_ptr<FixEngine> FixEngine::create(std::shared_ptr<DashboardStorageService> storageService,
                                             std::shared_ptr<DashboardCleanupServiceType> cleanupService,
                                             std::shared_ptr<DashboardPerformanceServiceType> performanceService,
                                             std::shared_ptr<DashboardSecurityServiceType> securityService)
{
    // The constructor is private, so create is the only way to build the engine, and it always
    // yields shared_ptr ownership.
    return std::shared_ptr<FixEngine>(new FixEngine(std::move(storageService), std::move(cleanupService),
                                                    std::move(performanceService), std::move(securityService)));
}

// The two flags are set the opposite way to ScanEngine's. The skeleton does not check cancellation
// before each area here; prepareArea covers that by throwing CancellationError.
FixEngine::FixEngine(std::shared_ptr<DashboardStorageService> storageService,
                     std::shared_ptr<DashboardCleanupServiceType> cleanupService,
                     std::shared_ptr<DashboardPerformanceServiceType> performanceService,
                     std::shared_ptr<DashboardSecurityServiceType> securityService)
    : AreaRunEngine(
          Traits{DashboardOperationType::fix, QStringLiteral("FixEngine"), QStringLiteral("DashboardFixProcess"),
                 QStringLiteral("🔄 [FixEngine] Initialized step progress to 0% for all steps"),
                 /*checksCancellationBeforeArea=*/false, /*cancelledAreaFails=*/true},
          SignpostLogger(UnifiedLogger::forBundle(QStringLiteral("FixEngine")), {}, DashboardLogger::engine()),
          std::move(storageService), std::move(cleanupService), std::move(performanceService),
          std::move(securityService))
{
}

QCoro::Task<void> FixEngine::startFix(std::optional<std::vector<DashboardMainStep>> steps, GrandScanFixMode mode,
                                      std::optional<CleanupFixScope> scope,
                                      std::optional<CleanupDeletionSelection> selection)
{
    // A second call while running returns before the intents are touched, so the active run keeps
    // its own intents.
    if (isRunning()) {
        DashboardLogger::engine().info(QStringLiteral("🟡 Fix already in progress, ignoring startFix call"));
        co_return;
    }
    std::vector<DashboardMainStep> areas;
    // Removes repeats while keeping first-seen order, so [security, cleanup, security] becomes
    // [security, cleanup].
    for (DashboardMainStep area : engineprogress::areasOfRun(steps)) {
        if (std::find(areas.begin(), areas.end(), area) == areas.end())
            areas.push_back(area);
    }
    // Intents are rebuilt before startRun so prepareArea finds one for every area of the new run.
    // Areas outside this run have none.
    m_stepIntents.clear();
    for (DashboardMainStep area : areas)
        m_stepIntents.insert_or_assign(area, intentFor(area, mode, scope, selection));
    startRun(std::move(areas));
}

QCoro::Task<void> FixEngine::prepareRun(const Run& run)
{
    // Every coordinator call in this file is skipped when coordinatorFor returns null.
    if (auto* coordinator = coordinatorFor(run))
        coordinator->updateStatus(ActionStatus::fixing);
    co_return;
}

QCoro::Task<std::optional<AreaRunEngine::AreaOperation>> FixEngine::prepareArea(const Run& run,
                                                                                DashboardMainStep area)
{
    // Read before the first suspension: a cancel forgets the run's intents,
    // and a run whose intents are gone has been cancelled.
    const auto intent = m_stepIntents.find(area);
    // A run that is no longer current also counts as cancelled, so a stale run never reads a newer
    // run's intents.
    if (!isCurrent(run) || intent == m_stepIntents.end())
        throw CancellationError();
    // Copied out because the map entry may be erased during the awaits that follow.
    const StepFixIntent areaIntent = intent->second;

    std::optional<FixPayloadDraft> payload = co_await m_storageService->temporaryFixStorage().payload(area);
    // No payload, or a cleanup payload with nothing in it, means nothing to fix. Returning nullopt
    // leaves the skip to AreaRunEngine.
    if (!payload || isEmptyCleanupPayload(area, *payload))
        co_return std::nullopt;
    // The payload moves into the lambda; fixArea takes it by value, so each call gets its own
    // copy.
    co_return AreaOperation([this, area, areaIntent, payload = std::move(*payload)] {
        return fixArea(area, areaIntent, payload);
    });
}

QCoro::Task<AreaRunEngine::AreaOutcome> FixEngine::fixArea(DashboardMainStep area, StepFixIntent intent,
                                                           FixPayloadDraft payload)
{
    // Rejects a payload or intent stored under another area before any service is called.
    if (payload.step() != area || intent.step() != area)
        throw PayloadError::invalidPayload();

    switch (area) {
    case DashboardMainStep::cleanup: {
        if (!m_cleanupService)
            throw ServiceError::notConfigured(QStringLiteral("Cleanup"));
        const auto& cleanupIntent = *intent.asCleanup();
        auto fixing = m_cleanupService->fix(*payload.cleanup(), cleanupIntent.mode, cleanupIntent.scope,
                                            cleanupIntent.selection);
        auto outcome = co_await fixing;
        // The payload returned by the service is what keepAreaOutcome saves in place of the old
        // one.
        co_return AreaOutcome{std::move(outcome.result), FixPayloadDraft(std::move(outcome.payload))};
    }
    case DashboardMainStep::performance: {
        if (!m_performanceService)
            throw ServiceError::notConfigured(QStringLiteral("Performance"));
        // A Performance fix receives the stored scan entry, or nullopt when history has none.
        const std::optional<StepResult> scanResult = co_await storedResultOf(area);
        auto fixing = m_performanceService->fix(*payload.performance(), intent.mode(), scanResult);
        auto outcome = co_await fixing;
        co_return AreaOutcome{std::move(outcome.result), FixPayloadDraft(std::move(outcome.payload))};
    }
    case DashboardMainStep::security: {
        if (!m_securityService)
            throw ServiceError::notConfigured(QStringLiteral("Security"));
        // The scan entry is loaded before the fix runs, so it reflects history as it was before
        // this fix. It is used only to carry its unscanned paths into the result.
        const std::optional<StepResult> scanResult = co_await storedResultOf(area);
        auto fixing = m_securityService->fix(*payload.security(), intent.mode());
        auto outcome = co_await fixing;
        keepUnscannedPaths(outcome.result, scanResult);
        co_return AreaOutcome{std::move(outcome.result), FixPayloadDraft(std::move(outcome.payload))};
    }
    }
    // Reached only for an area outside the three cases.
    throw PayloadError::invalidPayload();
}

QCoro::Task<std::optional<StepResult>> FixEngine::storedResultOf(DashboardMainStep area)
{
    // Loads the whole history, and the search below takes the first step whose id matches; a later
    // entry for the same area is ignored.
    auto loading = m_storageService->scanHistoryStorage().load();
    const std::optional<ScanResult> history = co_await loading;
    if (!history)
        co_return std::nullopt;
    const auto entry = std::find_if(history->steps.begin(), history->steps.end(),
                                    [area](const StepResult& step) { return step.stepId == area; });
    if (entry == history->steps.end())
        co_return std::nullopt;
    co_return *entry;
}

void FixEngine::keepUnscannedPaths(StepResult& fixResult, const std::optional<StepResult>& scanResult)
{
    // The fix acts on what the scan found; what the scan could not read it
    // never looked at, so the fixed area is no cleaner there than before.
    SecurityScanData* fixed = fixResult.data.security();
    const SecurityScanData* scanned = scanResult ? scanResult->data.security() : nullptr;
    // The scan's list is copied in only when both results carry Security data and the fix listed
    // no unscanned paths of its own.
    if (fixed && scanned && fixed->unscannedPaths.empty())
        fixed->unscannedPaths = scanned->unscannedPaths;
}

QCoro::Task<void> FixEngine::keepAreaOutcome(const Run& run, DashboardMainStep area, AreaOutcome outcome)
{
    // The payload is saved first, then the history entry is updated. The history entry is what
    // storedResultOf returns to later fixes.
    auto saving = m_storageService->temporaryFixStorage().save(std::move(outcome.payload), area);
    co_await saving;
    auto updating = m_storageService->scanHistoryStorage().updateStep(outcome.result);
    co_await updating;
    if (auto* coordinator = coordinatorFor(run)) {
        coordinator->storeStepResult(outcome.result);
        // The step is marked completed only after both writes succeed; a throw from either skips
        // the coordinator calls.
        coordinator->updateStepState(stepId(area), StepState::completed);
    }
}

void FixEngine::areaFailed(const Run& run, DashboardMainStep area, const QString&)
{
    // The service has logged its own failure; the area simply failed.
    reportStepState(run, area, StepState::failed);
}

// Completion, cancel and failure each only set the matching fix status on the coordinator, with no
// log line.
QCoro::Task<void> FixEngine::completeRun(const Run& run)
{
    if (auto* coordinator = coordinatorFor(run))
        coordinator->updateStatus(ActionStatus::fixCompleted);
    co_return;
}

void FixEngine::runCancelled(const Run& run)
{
    if (auto* coordinator = coordinatorFor(run))
        coordinator->updateStatus(ActionStatus::fixCanceled);
}

void FixEngine::runFailed(const Run& run, const QString&)
{
    if (auto* coordinator = coordinatorFor(run))
        coordinator->updateStatus(ActionStatus::fixFailed);
}
