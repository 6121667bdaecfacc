/*
 * Runs the shared skeleton of a scan or fix run. startRun takes a fresh token and starts perform
 * as a detached coroutine. perform walks prepareRun, then each area through runArea, then
 * completeRun, and sends any cancellation or error to the engine's hooks. Every state change and
 * report is gated by isCurrent, so a run overtaken by a newer start still unwinds but changes
 * nothing. Progress comes from the area services' publishers, subscribed in startProgress, and
 * reaches the coordinator through handleProgress; cancelRun clears all of it at once.
 */
#include "engine/AreaRunEngine.h"

#include "engine/logging/DashboardLogger.h"
#include "shared/async/CancellationError.h"
#include "shared/async/DetachedTask.h"
#include "shared/logging/SignpostLoggerGroup.h"

#include <QDateTime>

namespace {

// Milliseconds from `start` to now, both in UTC, as seconds; for example 1500 ms gives 1.5.
double secondsSince(const QDateTime& start)
{
    return start.msecsTo(QDateTime::currentDateTimeUtc()) / 1000.0;
}

} // namespace

// No coordinator is set here, so reports are dropped until setCoordinator; the selection starts as
// the same idle value that cancelRun restores.
AreaRunEngine::AreaRunEngine(Traits traits, SignpostLogger tracer,
                             std::shared_ptr<DashboardStorageService> storageService,
                             std::shared_ptr<DashboardCleanupServiceType> cleanupService,
                             std::shared_ptr<DashboardPerformanceServiceType> performanceService,
                             std::shared_ptr<DashboardSecurityServiceType> securityService)
    : m_storageService(std::move(storageService))
    , m_cleanupService(std::move(cleanupService))
    , m_performanceService(std::move(performanceService))
    , m_securityService(std::move(securityService))
    , m_traits(std::move(traits))
    , m_tracer(std::move(tracer))
    , m_selectedSteps(engineprogress::areasOfRun(std::nullopt))
{
}

void AreaRunEngine::startRun(std::vector<DashboardMainStep> areas)
{
    Run run;
    run.areas = std::move(areas);
    // The new token makes this run the current one, so from here any earlier run that is still
    // unwinding stops changing state and reporting.
    run.token = m_task.begin();
    // Set before the detached start, so selectedSteps() and the progress reports use the new areas
    // as soon as startRun returns.
    m_selectedSteps = run.areas;
    // Not awaited: like any started task, the run begins once the caller has
    // returned, and it goes on by itself and keeps the engine alive.
    startDetached([self = shared_from_this(), run = std::move(run)] { return self->perform(run); },
                  DetachedStart::afterCallerReturns);
}

// The token is cancelled first, so the running coroutine throws CancellationError at its next
// check; only then are the area's service, subscriptions and progress cleared.
void AreaRunEngine::cancelRun()
{
    m_task.cancelAndClear();
    // m_currentStep is set only while runArea runs an area, so no service is asked to stop between
    // areas or while idle.
    if (m_currentStep) {
        if (auto* service = cancelableService(*m_currentStep))
            cancelAreaService(*service);
        m_currentStep.reset();
    }
    // Dropping the subscriptions ends the progress callbacks that capture `this`.
    m_cancellables.clear();
    m_stepProgress.clear();
    m_selectedSteps = engineprogress::areasOfRun(std::nullopt);
    clearRunState();
}

EngineCoordinator* AreaRunEngine::coordinatorFor(const Run& run) const
{
    return isCurrent(run) ? m_coordinator.get() : nullptr;
}

void AreaRunEngine::reportStepState(const Run& run, DashboardMainStep area, StepState state) const
{
    if (auto* coordinator = coordinatorFor(run))
        coordinator->updateStepState(stepId(area), state);
}

// Gives null both for a value outside the three cases and when that service pointer was passed in
// empty.
DashboardCancelableServiceType* AreaRunEngine::cancelableService(DashboardMainStep area) const
{
    switch (area) {
    case DashboardMainStep::cleanup: return m_cleanupService.get();
    case DashboardMainStep::performance: return m_performanceService.get();
    case DashboardMainStep::security: return m_securityService.get();
    }
    return nullptr;
}

// Only the first character is uppercased; an empty raw name comes back empty.
QString AreaRunEngine::capitalizedName(DashboardMainStep area)
{
    QString name = QString::fromUtf8(rawValue(area));
    if (!name.isEmpty())
        name[0] = name[0].toUpper();
    return name;
}

QCoro::Task<void> AreaRunEngine::perform(Run run)
{
    // The coroutine frame holds its own owner, so the engine outlives every co_await below.
    const auto keepAlive = shared_from_this();
    if (!isCurrent(run))
        co_return; // cancelled and already replaced by a newer run before it began

    try {
        auto preparing = prepareRun(run);
        co_await preparing;
        // If a newer run began while prepareRun waited, this run leaves the progress map and
        // subscriptions to that run.
        if (isCurrent(run))
            startProgress(run);

        SignpostLoggerGroup group(m_traits.runName, m_tracer);
        for (DashboardMainStep area : run.areas) {
            auto running = runArea(run, area, group);
            co_await running;
        }
        // Reached only when every area ran; a thrown cancellation or error skips the summary.
        group.logSummary();
        auto completing = completeRun(run);
        co_await completing;
    } catch (const CancellationError&) {
        // Calling cancelRun again after an earlier cancelRun is harmless, and it leaves the engine
        // idle before runCancelled. runCancelled is still called for a stale run.
        if (isCurrent(run))
            cancelRun();
        runCancelled(run);
    } catch (const std::exception& error) {
        // runArea catches its own errors, so those that land here mostly come from prepareRun or
        // completeRun.
        runFailed(run, QString::fromUtf8(error.what()));
    } catch (...) {
        runFailed(run, QStringLiteral("unknown error"));
    }
    // Only the current run clears the subscriptions and hands its token back to m_task, which
    // isRunning() reads; a stale run leaves both to the newer run.
    if (isCurrent(run)) {
        m_cancellables.clear();
        m_task.finish(run.token);
    }
}

QCoro::Task<void> AreaRunEngine::runArea(const Run& run, DashboardMainStep area, SignpostLoggerGroup& group)
{
    run.token.throwIfCancelled();
    setCurrentStep(run, area);
    reportStepState(run, area, StepState::inProgress);

    try {
        auto preparing = prepareArea(run, area);
        const std::optional<AreaOperation> operation = co_await preparing;
        if (!operation) {
            reportStepState(run, area, StepState::skipped);
        } else {
            const QDateTime start = QDateTime::currentDateTimeUtc();
            std::function<void()> checkCancellation;
            if (m_traits.checksCancellationBeforeArea)
                checkCancellation = [&run] { run.token.throwIfCancelled(); };
            auto measuring = group.logger().measure<AreaOutcome>(capitalizedName(area), *operation, checkCancellation);
            AreaOutcome outcome = co_await measuring;
            // Only an area whose operation succeeded adds time; a skipped or failed area adds
            // none.
            group.addStepTime(secondsSince(start));
            auto keeping = keepAreaOutcome(run, area, std::move(outcome));
            co_await keeping;
        }
    } catch (const CancellationError&) {
        if (!m_traits.cancelledAreaFails)
            throw;
        // When the token was cancelled, the check at the end still stops the run after this
        // failure.
        areaFailed(run, area, QStringLiteral("cancelled"));
    } catch (const std::exception& error) {
        areaFailed(run, area, QString::fromUtf8(error.what()));
    } catch (...) {
        areaFailed(run, area, QStringLiteral("unknown error"));
    }
    setCurrentStep(run, std::nullopt);
    // A cancel that came while the area ran stops the run here, before any
    // later area and before the run could count as complete.
    run.token.throwIfCancelled();
}

void AreaRunEngine::setCurrentStep(const Run& run, std::optional<DashboardMainStep> area)
{
    // A stale run must not overwrite the current step of the run that replaced it.
    if (isCurrent(run))
        m_currentStep = area;
}

void AreaRunEngine::startProgress(const Run& run)
{
    m_stepProgress.clear();
    // Clearing here also ends any subscriptions a previous run left behind.
    m_cancellables.clear();
    for (DashboardMainStep area : run.areas)
        m_stepProgress[stepId(area)] = 0.0;
    publishOverallProgress();
    DashboardLogger::engine().info(m_traits.progressInitializedLine);

    for (DashboardMainStep area : run.areas) {
        const auto publisher =
            engineprogress::areaProgressPublisher(area, m_cleanupService, m_performanceService, m_securityService);
        if (!publisher)
            continue;
        // The subscriptions live in the engine's own list, so `this` outlives them.
        m_cancellables.push_back(engineprogress::subscribeToAreaProgress(
            *publisher, [this, area](double value) { handleProgress(value, area); }));
    }
}

void AreaRunEngine::handleProgress(double value, DashboardMainStep area)
{
    // The coordinator may be null here, once it is gone; this callback does not check isCurrent,
    // and only subscriptions made by startProgress for the current run exist.
    engineprogress::reportAreaProgress(m_traits.engineName, m_traits.operation, area, value, m_selectedSteps,
                                       m_stepProgress, m_coordinator.get());
}

void AreaRunEngine::publishOverallProgress()
{
    engineprogress::reportOverallProgress(m_traits.engineName, m_traits.operation, m_selectedSteps, m_stepProgress,
                                          m_coordinator.get());
}
