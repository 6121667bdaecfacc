#include "engine/ScanEngine.h"

#include "engine/logging/DashboardLogger.h"
#include "shared/async/CancellationError.h"
#include "shared/logging/SignpostLoggerGroup.h"
#include "shared/model/Date.h"
#include "shared/model/ScanResult.h"

#include <QCoroTimer>

#include <chrono>

using namespace std::chrono_literals;

namespace {

const QString engineName = QStringLiteral("ScanEngine");

QString areaName(DashboardMainStep area)
{
    return QString::fromUtf8(rawValue(area));
}

QString capitalized(DashboardMainStep area)
{
    QString name = areaName(area);
    if (!name.isEmpty())
        name[0] = name[0].toUpper();
    return name;
}

DashboardStepId scanStepId(DashboardMainStep area)
{
    return DashboardStepId{DashboardOperationType::scan, area};
}

double secondsSince(const QDateTime& start)
{
    return start.msecsTo(QDateTime::currentDateTimeUtc()) / 1000.0;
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

ScanEngine::ScanEngine(std::shared_ptr<DashboardStorageService> storageService,
                       std::shared_ptr<DashboardCleanupServiceType> cleanupService,
                       std::shared_ptr<DashboardPerformanceServiceType> performanceService,
                       std::shared_ptr<DashboardSecurityServiceType> securityService)
    : m_storageService(std::move(storageService))
    , m_cleanupService(std::move(cleanupService))
    , m_performanceService(std::move(performanceService))
    , m_securityService(std::move(securityService))
    , m_selectedSteps(engineprogress::areasOfRun(std::nullopt))
    , m_tracer(UnifiedLogger::forBundle(QStringLiteral("ScanEngine")), {}, DashboardLogger::scanEngine())
{
}

QCoro::Task<void> ScanEngine::startScan(std::optional<std::vector<DashboardMainStep>> steps)
{
    if (m_isScanning) {
        DashboardLogger::engine().info(QStringLiteral("Scan already in progress, ignoring startScan call"));
        co_return;
    }
    Run run;
    run.areas = engineprogress::areasOfRun(steps);
    run.generation = ++m_generation;
    run.token = m_scanTask.begin();
    m_selectedSteps = run.areas;
    m_isScanning = true;
    // Not awaited: the run goes on by itself and keeps the engine alive.
    [[maybe_unused]] auto running = performScan(std::move(run));
}

void ScanEngine::cancelScan()
{
    m_scanTask.cancelAndClear();
    if (m_currentStep) {
        if (auto* service = cancelableService(*m_currentStep))
            service->cancelScan();
        m_currentStep.reset();
    }
    m_cancellables.clear();
    m_accumulatedStepResults.clear();
    m_stepProgress.clear();
    m_selectedSteps = engineprogress::areasOfRun(std::nullopt);
    m_isScanning = false;
}

EngineCoordinator* ScanEngine::coordinatorFor(const Run& run) const
{
    return isCurrent(run) ? m_coordinator.get() : nullptr;
}

QCoro::Task<void> ScanEngine::performScan(Run run)
{
    const auto keepAlive = shared_from_this();
    // Like any started task, the run begins once the caller has returned.
    co_await QCoro::sleepFor(0ms);
    if (!isCurrent(run))
        co_return; // cancelled and already replaced by a newer run before it began

    const AppLogger& log = DashboardLogger::engine();
    try {
        log.info(QStringLiteral("🔍 Starting dashboard scan (steps: ") + engineprogress::areaList(run.areas)
                 + QStringLiteral(")..."));
        if (auto* coordinator = coordinatorFor(run))
            coordinator->updateStatus(ActionStatus::scanning);

        co_await m_storageService->clearAllFixPayloads();
        log.notice(QStringLiteral("🗑 Cleared all fix payloads before starting new scan"));

        if (isCurrent(run)) {
            resetState();
            initializeProgress(run);
            subscribeToProgress(run);
        }

        SignpostLoggerGroup group(QStringLiteral("DashboardScan"), m_tracer);
        std::vector<StepResult> results = co_await runSteps(run, group);

        group.logSummary();
        if (auto* coordinator = coordinatorFor(run))
            coordinator->updateStatus(ActionStatus::scanCompleted);
        auto saving = m_storageService->scanHistoryStorage().save(ScanResult{Date::now(), std::move(results)});
        co_await saving;
        DashboardLogger::viewModel().success(QStringLiteral("Dashboard scan completed successfully"));
    } catch (const CancellationError&) {
        DashboardLogger::viewModel().notice(QStringLiteral("⚠️ Dashboard scan was cancelled"));
        if (isCurrent(run)) {
            cancelScan();
            if (auto* coordinator = coordinatorFor(run))
                coordinator->updateStatus(ActionStatus::scanCanceled);
        }
    } catch (const std::exception& error) {
        DashboardLogger::viewModel().error(QStringLiteral("❌ Dashboard scan failed: ") + QString::fromUtf8(error.what()));
        if (auto* coordinator = coordinatorFor(run))
            coordinator->updateStatus(ActionStatus::scanFailed);
    }
    if (isCurrent(run)) {
        m_cancellables.clear();
        m_isScanning = false;
        m_scanTask.finish(run.token);
    }
}

QCoro::Task<std::vector<StepResult>> ScanEngine::runSteps(const Run& run, SignpostLoggerGroup& group)
{
    const AppLogger& log = DashboardLogger::engine();
    std::vector<StepResult> runResults;
    for (DashboardMainStep area : run.areas) {
        run.token.throwIfCancelled();
        if (isCurrent(run))
            m_currentStep = area;
        if (auto* coordinator = coordinatorFor(run))
            coordinator->updateStepState(scanStepId(area), StepState::inProgress);

        if (!isServiceConfigured(area)) {
            log.warning(QStringLiteral("⚠️ Skipping ") + areaName(area) + QStringLiteral(" — service not configured"));
            if (auto* coordinator = coordinatorFor(run))
                coordinator->updateStepState(scanStepId(area), StepState::skipped);
            if (isCurrent(run))
                m_currentStep.reset();
            continue;
        }

        const QDateTime start = QDateTime::currentDateTimeUtc();
        try {
            auto measuring = group.logger().measure<AreaStepOutcome>(
                capitalized(area), [this, area] { return runAreaStep(area); },
                [&run] { run.token.throwIfCancelled(); });
            AreaStepOutcome outcome = co_await measuring;
            group.addStepTime(secondsSince(start));
            // A cancel that came while the area finished drops its result.
            run.token.throwIfCancelled();
            if (auto* coordinator = coordinatorFor(run))
                coordinator->updateStepState(scanStepId(area), StepState::completed);
            storeStepResult(run, outcome.result, runResults);
            auto saving = m_storageService->temporaryFixStorage().save(std::move(outcome.payload), area);
            co_await saving;
            log.success(QStringLiteral("📦 Fix payload saved for ") + capitalized(area));
        } catch (const CancellationError&) {
            throw;
        } catch (const std::exception& error) {
            log.error(QStringLiteral("❌ Step ") + areaName(area) + QStringLiteral(" failed: ")
                      + QString::fromUtf8(error.what()));
            if (auto* coordinator = coordinatorFor(run))
                coordinator->updateStepState(scanStepId(area), StepState::failed);
            storeStepResult(run, StepResult{area, StepState::failed, ScanStepData::emptyData(area)}, runResults);
        } catch (...) {
            log.error(QStringLiteral("❌ Step ") + areaName(area) + QStringLiteral(" failed: unknown error"));
            if (auto* coordinator = coordinatorFor(run))
                coordinator->updateStepState(scanStepId(area), StepState::failed);
            storeStepResult(run, StepResult{area, StepState::failed, ScanStepData::emptyData(area)}, runResults);
        }
        if (isCurrent(run))
            m_currentStep.reset();
    }
    co_return runResults;
}

QCoro::Task<ScanEngine::AreaStepOutcome> ScanEngine::runAreaStep(DashboardMainStep area)
{
    switch (area) {
    case DashboardMainStep::cleanup: {
        auto outcome = co_await m_cleanupService->scan();
        co_return AreaStepOutcome{std::move(outcome.result), FixPayloadDraft(std::move(outcome.payload))};
    }
    case DashboardMainStep::performance: {
        auto outcome = co_await m_performanceService->scan();
        co_return AreaStepOutcome{std::move(outcome.result), FixPayloadDraft(std::move(outcome.payload))};
    }
    case DashboardMainStep::security: {
        m_securityService->setScanDownloadsOnly(true);
        auto outcome = co_await m_securityService->scan();
        co_return AreaStepOutcome{std::move(outcome.result), FixPayloadDraft(std::move(outcome.payload))};
    }
    }
    throw std::logic_error("unknown dashboard area");
}

bool ScanEngine::isServiceConfigured(DashboardMainStep area) const
{
    return cancelableService(area) != nullptr;
}

DashboardCancelableServiceType* ScanEngine::cancelableService(DashboardMainStep area) const
{
    switch (area) {
    case DashboardMainStep::cleanup: return m_cleanupService.get();
    case DashboardMainStep::performance: return m_performanceService.get();
    case DashboardMainStep::security: return m_securityService.get();
    }
    return nullptr;
}

void ScanEngine::resetState()
{
    m_accumulatedStepResults.clear();
    m_stepProgress.clear();
    m_cancellables.clear();
    DashboardLogger::engine().info(QStringLiteral("♻️ Reset scan engine state before starting new scan"));
}

void ScanEngine::initializeProgress(const Run& run)
{
    for (DashboardMainStep area : run.areas)
        m_stepProgress[scanStepId(area)] = 0.0;
    publishOverallProgress();
    DashboardLogger::engine().info(QStringLiteral("🔄 Initialized step progress to 0% for all steps"));
}

void ScanEngine::subscribeToProgress(const Run& run)
{
    for (DashboardMainStep area : run.areas) {
        const auto publisher =
            engineprogress::areaProgressPublisher(area, m_cleanupService, m_performanceService, m_securityService);
        if (!publisher)
            continue;
        // The subscriptions die with the engine's list, which they live in,
        // so the raw `this` never outlives the engine.
        m_cancellables.push_back(engineprogress::subscribeToAreaProgress(
            *publisher, [this, area](double value) { handleProgress(value, area); }));
    }
}

void ScanEngine::handleProgress(double value, DashboardMainStep area)
{
    engineprogress::reportAreaProgress(engineName, DashboardOperationType::scan, area, value, m_selectedSteps,
                                       m_stepProgress, m_coordinator.get());
}

void ScanEngine::publishOverallProgress()
{
    engineprogress::reportOverallProgress(engineName, DashboardOperationType::scan, m_selectedSteps, m_stepProgress,
                                          m_coordinator.get());
}

void ScanEngine::storeStepResult(const Run& run, const StepResult& result, std::vector<StepResult>& runResults)
{
    runResults.push_back(result);
    if (!isCurrent(run))
        return;
    m_accumulatedStepResults.push_back(result);
    DashboardLogger::engine().info(QStringLiteral("📝 Stored result for ") + areaName(result.stepId));
    if (auto* coordinator = m_coordinator.get())
        coordinator->storeStepResult(result);
}
