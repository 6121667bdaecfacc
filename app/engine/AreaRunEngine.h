#pragma once

#include "engine/CoordinatorReference.h"
#include "engine/EngineProgress.h"
#include "engine/contracts/DashboardCleanupServiceType.h"
#include "engine/contracts/DashboardPerformanceServiceType.h"
#include "engine/contracts/DashboardSecurityServiceType.h"
#include "engine/storage/DashboardStorageService.h"
#include "shared/async/Subscription.h"
#include "shared/async/TaskHandle.h"
#include "shared/logging/SignpostLogger.h"
#include "shared/model/FixPayloadDraft.h"
#include "shared/model/StepResult.h"

#include <QCoroTask>
#include <QString>

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

class SignpostLoggerGroup;

// The run skeleton the scan engine and the fix engine share. A run takes its
// areas one after another through the area services, folds the services'
// progress into a combined progress, times each area and ends with a summary;
// a cancel makes the engine idle at once. What a run means is the engine's:
// it says so in the hooks below, which the skeleton calls in this order:
//
//   prepareRun                                 (then the progress starts at 0)
//   for each area, after a cancellation check:
//       report inProgress, prepareArea         (nothing: the area is skipped)
//       the area's operation, timed            keepAreaOutcome  or  areaFailed
//       another cancellation check
//   completeRun  or  runCancelled  or  runFailed
//
// Main thread. Always owned through a shared_ptr: a run keeps its engine alive
// until it ends. One run at a time. A cancelled run winds down without
// touching the state or the reports of a run started after it: only the run
// of the latest start (the current run) changes state or reports anything.
class AreaRunEngine : public std::enable_shared_from_this<AreaRunEngine> {
public:
    virtual ~AreaRunEngine() = default;

    void setCoordinator(EngineCoordinator* coordinator) { m_coordinator.set(coordinator); }

    // The areas of the current run; all three while idle.
    const std::vector<DashboardMainStep>& selectedSteps() const { return m_selectedSteps; }
    // The area whose operation runs; none between areas.
    std::optional<DashboardMainStep> currentStep() const { return m_currentStep; }

    // What an area's operation gives: the area's result and its new fix payload.
    struct AreaOutcome {
        StepResult result;
        FixPayloadDraft payload;
    };

protected:
    // The differences between the engines that live in the skeleton itself.
    struct Traits {
        DashboardOperationType operation = DashboardOperationType::scan;
        // How the progress lines name the engine: "📊 [ScanEngine] …".
        QString engineName;
        // The name of the run's timing summary.
        QString runName;
        // Written once the progress of every area of a run stands at 0.
        QString progressInitializedLine;
        // Whether the step timer checks for a cancel before an area starts.
        bool checksCancellationBeforeArea = false;
        // Whether an area whose service gave up because of a cancel is failed
        // (the fix) or stays in progress while the run stops (the scan).
        bool cancelledAreaFails = false;
    };

    struct Run {
        // This run's token; once a later run has begun, it is stale.
        CancellationToken token;
        std::vector<DashboardMainStep> areas;
    };

    using AreaOperation = std::function<QCoro::Task<AreaOutcome>()>;

    AreaRunEngine(Traits traits, SignpostLogger tracer, std::shared_ptr<DashboardStorageService> storageService,
                  std::shared_ptr<DashboardCleanupServiceType> cleanupService,
                  std::shared_ptr<DashboardPerformanceServiceType> performanceService,
                  std::shared_ptr<DashboardSecurityServiceType> securityService);

    bool isRunning() const { return m_task.isActive(); }
    // Starts a run over `areas` and returns at once; the run begins once the
    // caller has returned. The caller has checked that no run is active.
    void startRun(std::vector<DashboardMainStep> areas);
    // Cancels the run: its token, the running area's service, the progress
    // subscriptions; the engine is idle afterwards. Reports nothing: the run
    // reports its own end. Harmless while idle.
    void cancelRun();

    // Whether no newer run has begun; a cancelled run is still current until then.
    bool isCurrent(const Run& run) const { return m_task.isLatest(run.token); }
    // The coordinator, while `run` is current and the coordinator exists.
    EngineCoordinator* coordinatorFor(const Run& run) const;
    void reportStepState(const Run& run, DashboardMainStep area, StepState state) const;
    DashboardStepId stepId(DashboardMainStep area) const { return DashboardStepId{m_traits.operation, area}; }
    // The service of `area`, or none when the engine was built without one.
    DashboardCancelableServiceType* cancelableService(DashboardMainStep area) const;
    // "Cleanup", "Performance", "Security".
    static QString capitalizedName(DashboardMainStep area);

    // The run's first work, before its progress starts.
    virtual QCoro::Task<void> prepareRun(const Run& run) = 0;
    // The operation that acts on `area`, or none to skip the area.
    virtual QCoro::Task<std::optional<AreaOperation>> prepareArea(const Run& run, DashboardMainStep area) = 0;
    // What an area's operation gave: report, store and keep it.
    virtual QCoro::Task<void> keepAreaOutcome(const Run& run, DashboardMainStep area, AreaOutcome outcome) = 0;
    // An area's operation failed with `reason`; the run goes on.
    virtual void areaFailed(const Run& run, DashboardMainStep area, const QString& reason) = 0;
    // Every area has run.
    virtual QCoro::Task<void> completeRun(const Run& run) = 0;
    // The run stopped at a cancellation (a current run has been cancelled by then).
    virtual void runCancelled(const Run& run) = 0;
    // The run stopped at an error other than a cancellation.
    virtual void runFailed(const Run& run, const QString& reason) = 0;
    // Asks the running area's service to stop its scan or its fix.
    virtual void cancelAreaService(DashboardCancelableServiceType& service) = 0;
    // Forgets what the engine keeps of a run beyond the skeleton's state.
    virtual void clearRunState() {}

    std::shared_ptr<DashboardStorageService> m_storageService;
    std::shared_ptr<DashboardCleanupServiceType> m_cleanupService;
    std::shared_ptr<DashboardPerformanceServiceType> m_performanceService;
    std::shared_ptr<DashboardSecurityServiceType> m_securityService;

private:
    QCoro::Task<void> perform(Run run);
    QCoro::Task<void> runArea(const Run& run, DashboardMainStep area, SignpostLoggerGroup& group);
    void setCurrentStep(const Run& run, std::optional<DashboardMainStep> area);
    void startProgress(const Run& run);
    void handleProgress(double value, DashboardMainStep area);
    void publishOverallProgress();

    Traits m_traits;
    SignpostLogger m_tracer;
    CoordinatorReference m_coordinator;
    TaskHandle m_task;
    std::optional<DashboardMainStep> m_currentStep;
    std::vector<DashboardMainStep> m_selectedSteps;
    engineprogress::StepProgressMap m_stepProgress;
    Subscriptions m_cancellables;
};
