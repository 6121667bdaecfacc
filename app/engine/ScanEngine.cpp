/*
 * Implements the scan engine's hooks on the AreaRunEngine skeleton. prepareRun clears stored fix
 * payloads and the previous run's results, prepareArea skips any area whose service is missing,
 * and runAreaStep runs that area's scan. Each finished or failed area appends a result to
 * m_accumulatedStepResults and reports it to the coordinator. A finished area also has its payload
 * saved for a later fix. completeRun writes all accumulated results to scan history, stamped with
 * the current time, and storeStepResult drops results from a run that is no longer current.
 */
#include "engine/ScanEngine.h"

#include "engine/logging/DashboardLogger.h"
#include "shared/model/Date.h"
#include "shared/model/ScanResult.h"

namespace {

QString areaName(DashboardMainStep area)
{
    return QString::fromUtf8(rawValue(area));
}

} // namespace

std::shared_ptr<ScanEngine> ScanEngine::create(std::shared_ptr<DashboardStorageService> storageService,
                                               std::shared_ptr<DashboardCleanupServiceType> cleanupService,
                                               std::shared_ptr<DashboardPerformanceServiceType> performanceService,
                                               std::shared_ptr<DashboardSecurityServiceType> securityService)
{
    return std::shared_ptr<ScanEngine>(new ScanEngine(std::move(storageService), std::move(cleanupService),
                                                      std::move(performanceService), std::move(securityService)));
}

// The two flags are set the opposite way to FixEngine's, and scan logging goes to the scanEngine
// logger.
ScanEngine::ScanEngine(std::shared_ptr<DashboardStorageService> storageService,
                       std::shared_ptr<DashboardCleanupServiceType> cleanupService,
                       std::shared_ptr<DashboardPerformanceServiceType> performanceService,
                       std::shared_ptr<DashboardSecurityServiceType> securityService)
    : AreaRunEngine(
          Traits{DashboardOperationType::scan, QStringLiteral("ScanEngine"), QStringLiteral("DashboardScan"),
                 QStringLiteral("🔄 Initialized step progress to 0% for all steps"),
                 /*checksCancellationBeforeArea=*/true, /*cancelledAreaFails=*/false},
          SignpostLogger(UnifiedLogger::forBundle(QStringLiteral("ScanEngine")), {}, DashboardLogger::scanEngine()),
          std::move(storageService), std::move(cleanupService), std::move(performanceService),
          std::move(securityService))
{
}

QCoro::Task<void> ScanEngine::startScan(std::optional<std::vector<DashboardMainStep>> steps)
{
    // Returns without starting while a run is active, and the requested steps are dropped.
    if (isRunning()) {
        DashboardLogger::engine().info(QStringLiteral("Scan already in progress, ignoring startScan call"));
        co_return;
    }
    startRun(engineprogress::areasOfRun(steps));
}

QCoro::Task<void> ScanEngine::prepareRun(const Run& run)
{
    const AppLogger& log = DashboardLogger::engine();
    log.info(QStringLiteral("🔍 Starting dashboard scan (steps: ") + engineprogress::areaList(run.areas)
             + QStringLiteral(")..."));
    if (auto* coordinator = coordinatorFor(run))
        coordinator->updateStatus(ActionStatus::scanning);

    // Awaited before any area runs, so old payloads are gone before new ones are saved.
    co_await m_storageService->clearAllFixPayloads();
    log.notice(QStringLiteral("🗑 Cleared all fix payloads before starting new scan"));
    // A cancel and a new start can happen during the await above. Only a run that is still current
    // clears the results, so a cancelled run cannot wipe a newer run's list.
    if (isCurrent(run)) {
        m_accumulatedStepResults.clear();
        log.info(QStringLiteral("♻️ Reset scan engine state before starting new scan"));
    }
}

QCoro::Task<std::optional<AreaRunEngine::AreaOperation>> ScanEngine::prepareArea(const Run&, DashboardMainStep area)
{
    // A missing service skips the area with a warning instead of failing it, and leaves the skip
    // to AreaRunEngine.
    if (!cancelableService(area)) {
        DashboardLogger::engine().warning(QStringLiteral("⚠️ Skipping ") + areaName(area)
                                          + QStringLiteral(" — service not configured"));
        co_return std::nullopt;
    }
    // runAreaStep relies on the check above, since it calls the area's service without testing it.
    co_return AreaOperation([this, area] { return runAreaStep(area); });
}

QCoro::Task<AreaRunEngine::AreaOutcome> ScanEngine::runAreaStep(DashboardMainStep area)
{
    switch (area) {
    case DashboardMainStep::cleanup: {
        auto outcome = co_await m_cleanupService->scan();
        co_return AreaOutcome{std::move(outcome.result), FixPayloadDraft(std::move(outcome.payload))};
    }
    case DashboardMainStep::performance: {
        auto outcome = co_await m_performanceService->scan();
        co_return AreaOutcome{std::move(outcome.result), FixPayloadDraft(std::move(outcome.payload))};
    }
    case DashboardMainStep::security: {
        // Set before every Security scan, so each one scans downloads only.
        m_securityService->setScanDownloadsOnly(true);
        auto outcome = co_await m_securityService->scan();
        co_return AreaOutcome{std::move(outcome.result), FixPayloadDraft(std::move(outcome.payload))};
    }
    }
    // Reached only for an area outside the three cases.
    throw std::logic_error("unknown dashboard area");
}

QCoro::Task<void> ScanEngine::keepAreaOutcome(const Run& run, DashboardMainStep area, AreaOutcome outcome)
{
    // A cancel that came while the area finished drops its result.
    run.token.throwIfCancelled();
    // The step is reported and its result stored before the payload save is awaited, so the
    // coordinator already has the result if saving throws.
    reportStepState(run, area, StepState::completed);
    storeStepResult(run, outcome.result);
    auto saving = m_storageService->temporaryFixStorage().save(std::move(outcome.payload), area);
    co_await saving;
    DashboardLogger::engine().success(QStringLiteral("📦 Fix payload saved for ") + capitalizedName(area));
}

void ScanEngine::areaFailed(const Run& run, DashboardMainStep area, const QString& reason)
{
    DashboardLogger::engine().error(QStringLiteral("❌ Step ") + areaName(area) + QStringLiteral(" failed: ") + reason);
    reportStepState(run, area, StepState::failed);
    // A failed area still adds a result, holding the failed state and the area's empty data, so
    // the saved history lists failed areas too.
    storeStepResult(run, StepResult{area, StepState::failed, ScanStepData::emptyData(area)});
}

QCoro::Task<void> ScanEngine::completeRun(const Run& run)
{
    // Built from the results accumulated so far, in finish order. The status goes out before the
    // history save is awaited.
    ScanResult record{Date::now(), m_accumulatedStepResults};
    if (auto* coordinator = coordinatorFor(run))
        coordinator->updateStatus(ActionStatus::scanCompleted);
    auto saving = m_storageService->scanHistoryStorage().save(std::move(record));
    co_await saving;
    DashboardLogger::viewModel().success(QStringLiteral("Dashboard scan completed successfully"));
}

void ScanEngine::runCancelled(const Run& run)
{
    // Cancel and failure log through the viewModel logger, then set the matching scan status.
    DashboardLogger::viewModel().notice(QStringLiteral("⚠️ Dashboard scan was cancelled"));
    if (auto* coordinator = coordinatorFor(run))
        coordinator->updateStatus(ActionStatus::scanCanceled);
}

void ScanEngine::runFailed(const Run& run, const QString& reason)
{
    DashboardLogger::viewModel().error(QStringLiteral("❌ Dashboard scan failed: ") + reason);
    if (auto* coordinator = coordinatorFor(run))
        coordinator->updateStatus(ActionStatus::scanFailed);
}

void ScanEngine::storeStepResult(const Run& run, const StepResult& result)
{
    // Results from a stale run reach neither the list nor the coordinator.
    if (!isCurrent(run))
        return;
    m_accumulatedStepResults.push_back(result);
    DashboardLogger::engine().info(QStringLiteral("📝 Stored result for ") + areaName(result.stepId));
    if (auto* coordinator = coordinatorFor(run))
        coordinator->storeStepResult(result);
}
