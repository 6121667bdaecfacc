#include "engine/FixEngine.h"

#include "engine/contracts/PayloadError.h"
#include "engine/contracts/ServiceError.h"
#include "engine/logging/DashboardLogger.h"
#include "shared/async/CancellationError.h"
#include "shared/logging/SignpostLoggerGroup.h"

#include <QCoroTimer>

#include <algorithm>
#include <chrono>

using namespace std::chrono_literals;

namespace {

const QString engineName = QStringLiteral("FixEngine");

QString capitalized(DashboardMainStep area)
{
    QString name = QString::fromUtf8(rawValue(area));
    if (!name.isEmpty())
        name[0] = name[0].toUpper();
    return name;
}

DashboardStepId fixStepId(DashboardMainStep area)
{
    return DashboardStepId{DashboardOperationType::fix, area};
}

StepFixIntent intentFor(DashboardMainStep area, GrandScanFixMode mode, const std::optional<CleanupFixScope>& scope,
                        const std::optional<CleanupDeletionSelection>& selection)
{
    switch (area) {
    case DashboardMainStep::cleanup: return StepFixIntent::cleanup(mode, scope, selection);
    case DashboardMainStep::performance: return StepFixIntent::performance(mode);
    case DashboardMainStep::security: return StepFixIntent::security(mode);
    }
    return StepFixIntent::security(mode);
}

} // namespace

std::shared_ptr<FixEngine> FixEngine::create(std::shared_ptr<DashboardStorageService> storageService,
                                             std::shared_ptr<DashboardCleanupServiceType> cleanupService,
                                             std::shared_ptr<DashboardPerformanceServiceType> performanceService,
                                             std::shared_ptr<DashboardSecurityServiceType> securityService)
{
    return std::shared_ptr<FixEngine>(new FixEngine(std::move(storageService), std::move(cleanupService),
                                                    std::move(performanceService), std::move(securityService)));
}

FixEngine::FixEngine(std::shared_ptr<DashboardStorageService> storageService,
                     std::shared_ptr<DashboardCleanupServiceType> cleanupService,
                     std::shared_ptr<DashboardPerformanceServiceType> performanceService,
                     std::shared_ptr<DashboardSecurityServiceType> securityService)
    : m_storageService(std::move(storageService))
    , m_cleanupService(std::move(cleanupService))
    , m_performanceService(std::move(performanceService))
    , m_securityService(std::move(securityService))
    , m_selectedSteps(engineprogress::areasOfRun(std::nullopt))
    , m_tracer(UnifiedLogger::forBundle(QStringLiteral("FixEngine")), {}, DashboardLogger::engine())
{
}

QCoro::Task<void> FixEngine::startFix(std::optional<std::vector<DashboardMainStep>> steps, GrandScanFixMode mode,
                                      std::optional<CleanupFixScope> scope,
                                      std::optional<CleanupDeletionSelection> selection)
{
    if (m_fixTask.isActive()) {
        DashboardLogger::engine().info(QStringLiteral("🟡 Fix already in progress, ignoring startFix call"));
        co_return;
    }
    std::vector<DashboardMainStep> areas;
    for (DashboardMainStep area : engineprogress::areasOfRun(steps)) {
        if (std::find(areas.begin(), areas.end(), area) == areas.end())
            areas.push_back(area);
    }

    Run run;
    m_stepIntents.clear();
    for (DashboardMainStep area : areas) {
        StepFixIntent intent = intentFor(area, mode, scope, selection);
        run.intents.push_back(intent);
        m_stepIntents.insert_or_assign(area, intent);
    }
    m_selectedSteps = areas;
    run.generation = ++m_generation;
    run.token = m_fixTask.begin();
    // Not awaited: the run goes on by itself and keeps the engine alive.
    [[maybe_unused]] auto running = performFix(std::move(run));
}

void FixEngine::cancelFix()
{
    m_fixTask.cancelAndClear();
    if (m_currentStep) {
        if (auto* service = cancelableService(*m_currentStep))
            service->cancelFix();
    }
    m_cancellables.clear();
    m_selectedSteps = engineprogress::areasOfRun(std::nullopt);
    m_stepIntents.clear();
}

EngineCoordinator* FixEngine::coordinatorFor(const Run& run) const
{
    return isCurrent(run) ? m_coordinator.get() : nullptr;
}

QCoro::Task<void> FixEngine::performFix(Run run)
{
    const auto keepAlive = shared_from_this();
    // Like any started task, the run begins once the caller has returned.
    co_await QCoro::sleepFor(0ms);
    if (!isCurrent(run))
        co_return; // cancelled and already replaced by a newer run before it began

    try {
        if (auto* coordinator = coordinatorFor(run))
            coordinator->updateStatus(ActionStatus::fixing);
        m_stepProgress.clear();
        m_cancellables.clear();
        initializeProgress(run);
        subscribeToProgress(run);

        SignpostLoggerGroup group(QStringLiteral("DashboardFixProcess"), m_tracer);
        for (const StepFixIntent& intent : run.intents)
            co_await runStep(run, intent, group);

        group.logSummary();
        if (auto* coordinator = coordinatorFor(run))
            coordinator->updateStatus(ActionStatus::fixCompleted);
    } catch (const CancellationError&) {
        if (auto* coordinator = coordinatorFor(run))
            coordinator->updateStatus(ActionStatus::fixCanceled);
    } catch (...) {
        if (auto* coordinator = coordinatorFor(run))
            coordinator->updateStatus(ActionStatus::fixFailed);
    }
    if (isCurrent(run)) {
        m_fixTask.finish(run.token);
        m_cancellables.clear();
    }
}

QCoro::Task<void> FixEngine::runStep(const Run& run, const StepFixIntent& intent, SignpostLoggerGroup& group)
{
    const DashboardMainStep area = intent.step();
    run.token.throwIfCancelled();
    if (isCurrent(run))
        m_currentStep = area;
    if (auto* coordinator = coordinatorFor(run))
        coordinator->updateStepState(fixStepId(area), StepState::inProgress);

    const std::optional<FixPayloadDraft> payload = co_await m_storageService->temporaryFixStorage().payload(area);
    const bool emptyCleanup = area == DashboardMainStep::cleanup && payload && payload->cleanup()
        && payload->cleanup()->isEmpty();
    if (!payload || emptyCleanup) {
        if (auto* coordinator = coordinatorFor(run))
            coordinator->updateStepState(fixStepId(area), StepState::skipped);
        if (isCurrent(run))
            m_currentStep.reset();
        co_return;
    }

    const QDateTime start = QDateTime::currentDateTimeUtc();
    bool fixed = false;
    try {
        auto measuring = group.logger().measure<AreaFixOutcome>(
            capitalized(area), [this, area, &intent, &payload] { return fixArea(area, intent, *payload); });
        AreaFixOutcome outcome = co_await measuring;
        group.addStepTime(start.msecsTo(QDateTime::currentDateTimeUtc()) / 1000.0);
        auto saving = m_storageService->temporaryFixStorage().save(std::move(outcome.payload), area);
        co_await saving;
        auto updating = m_storageService->scanHistoryStorage().updateStep(outcome.result);
        co_await updating;
        if (auto* coordinator = coordinatorFor(run)) {
            coordinator->storeStepResult(outcome.result);
            coordinator->updateStepState(fixStepId(area), StepState::completed);
        }
        fixed = true;
    } catch (...) {
        // The service has logged its own failure; the area simply failed.
    }
    if (!fixed) {
        if (auto* coordinator = coordinatorFor(run))
            coordinator->updateStepState(fixStepId(area), StepState::failed);
    }
    if (isCurrent(run))
        m_currentStep.reset();
    run.token.throwIfCancelled();
}

QCoro::Task<FixEngine::AreaFixOutcome> FixEngine::fixArea(DashboardMainStep area, const StepFixIntent& intent,
                                                          FixPayloadDraft payload)
{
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
        co_return AreaFixOutcome{std::move(outcome.result), FixPayloadDraft(std::move(outcome.payload))};
    }
    case DashboardMainStep::performance: {
        if (!m_performanceService)
            throw ServiceError::notConfigured(QStringLiteral("Performance"));
        std::optional<StepResult> scanResult;
        if (const auto history = co_await m_storageService->scanHistoryStorage().load()) {
            const auto entry = std::find_if(history->steps.begin(), history->steps.end(), [](const StepResult& step) {
                return step.stepId == DashboardMainStep::performance;
            });
            if (entry != history->steps.end())
                scanResult = *entry;
        }
        auto fixing = m_performanceService->fix(*payload.performance(), intent.mode(), scanResult);
        auto outcome = co_await fixing;
        co_return AreaFixOutcome{std::move(outcome.result), FixPayloadDraft(std::move(outcome.payload))};
    }
    case DashboardMainStep::security: {
        if (!m_securityService)
            throw ServiceError::notConfigured(QStringLiteral("Security"));
        auto fixing = m_securityService->fix(*payload.security(), intent.mode());
        auto outcome = co_await fixing;
        co_return AreaFixOutcome{std::move(outcome.result), FixPayloadDraft(std::move(outcome.payload))};
    }
    }
    throw PayloadError::invalidPayload();
}

DashboardCancelableServiceType* FixEngine::cancelableService(DashboardMainStep area) const
{
    switch (area) {
    case DashboardMainStep::cleanup: return m_cleanupService.get();
    case DashboardMainStep::performance: return m_performanceService.get();
    case DashboardMainStep::security: return m_securityService.get();
    }
    return nullptr;
}

void FixEngine::initializeProgress(const Run& run)
{
    for (const StepFixIntent& intent : run.intents)
        m_stepProgress[fixStepId(intent.step())] = 0.0;
    publishOverallProgress();
    DashboardLogger::engine().info(QStringLiteral("🔄 [FixEngine] Initialized step progress to 0% for all steps"));
}

void FixEngine::subscribeToProgress(const Run& run)
{
    for (const StepFixIntent& intent : run.intents) {
        const DashboardMainStep area = intent.step();
        const auto publisher =
            engineprogress::areaProgressPublisher(area, m_cleanupService, m_performanceService, m_securityService);
        if (!publisher)
            continue;
        // The subscriptions live in the engine's own list, so `this` outlives them.
        m_cancellables.push_back(engineprogress::subscribeToAreaProgress(
            *publisher, [this, area](double value) { handleProgress(value, area); }));
    }
}

void FixEngine::handleProgress(double value, DashboardMainStep area)
{
    engineprogress::reportAreaProgress(engineName, DashboardOperationType::fix, area, value, m_selectedSteps,
                                       m_stepProgress, m_coordinator.get());
}

void FixEngine::publishOverallProgress()
{
    engineprogress::reportOverallProgress(engineName, DashboardOperationType::fix, m_selectedSteps, m_stepProgress,
                                          m_coordinator.get());
}
