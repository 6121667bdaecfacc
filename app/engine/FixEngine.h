#pragma once

#include "engine/CoordinatorReference.h"
#include "engine/EngineProgress.h"
#include "engine/contracts/DashboardCleanupServiceType.h"
#include "engine/contracts/DashboardPerformanceServiceType.h"
#include "engine/contracts/DashboardSecurityServiceType.h"
#include "engine/contracts/StepFixIntent.h"
#include "engine/storage/DashboardStorageService.h"
#include "shared/async/Subscription.h"
#include "shared/async/TaskHandle.h"
#include "shared/logging/SignpostLogger.h"
#include "shared/model/FixPayloadDraft.h"

#include <QCoroTask>

#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <vector>

class SignpostLoggerGroup;

// Runs the fix half of a scan-and-fix flow: each area's stored payload goes to
// that area's service, what comes back replaces the payload and the area's
// entry in the history file, and every state change and progress value goes
// to the coordinator.
//
// Main thread; always owned through a shared_ptr (create()), and a running fix
// keeps its engine alive. One run at a time (the task handle is the guard);
// after cancelFix() the cancelled run winds down without touching a newer run.
class FixEngine : public std::enable_shared_from_this<FixEngine> {
public:
    static std::shared_ptr<FixEngine> create(std::shared_ptr<DashboardStorageService> storageService,
                                             std::shared_ptr<DashboardCleanupServiceType> cleanupService,
                                             std::shared_ptr<DashboardPerformanceServiceType> performanceService,
                                             std::shared_ptr<DashboardSecurityServiceType> securityService);

    void setCoordinator(EngineCoordinator* coordinator) { m_coordinator.set(coordinator); }

    // Starts a fix of `steps` (all three areas when none or empty are given;
    // an area listed twice counts once) and returns once it has been started.
    // Scope and selection only reach the Cleanup area. Ignored while a run is active.
    QCoro::Task<void> startFix(std::optional<std::vector<DashboardMainStep>> steps, GrandScanFixMode mode,
                               std::optional<CleanupFixScope> scope,
                               std::optional<CleanupDeletionSelection> selection);
    void cancelFix();

    bool isFixing() const { return m_fixTask.isActive(); }
    const std::vector<DashboardMainStep>& selectedSteps() const { return m_selectedSteps; }
    const std::map<DashboardMainStep, StepFixIntent>& stepIntents() const { return m_stepIntents; }
    std::optional<DashboardMainStep> currentStep() const { return m_currentStep; }

    struct AreaFixOutcome {
        StepResult result;
        FixPayloadDraft payload;
    };

private:
    FixEngine(std::shared_ptr<DashboardStorageService> storageService,
              std::shared_ptr<DashboardCleanupServiceType> cleanupService,
              std::shared_ptr<DashboardPerformanceServiceType> performanceService,
              std::shared_ptr<DashboardSecurityServiceType> securityService);

    struct Run {
        std::uint64_t generation = 0;
        CancellationToken token;
        std::vector<StepFixIntent> intents;
    };

    QCoro::Task<void> performFix(Run run);
    QCoro::Task<void> runStep(const Run& run, const StepFixIntent& intent, SignpostLoggerGroup& group);
    QCoro::Task<AreaFixOutcome> fixArea(DashboardMainStep area, const StepFixIntent& intent, FixPayloadDraft payload);
    DashboardCancelableServiceType* cancelableService(DashboardMainStep area) const;

    bool isCurrent(const Run& run) const { return run.generation == m_generation; }
    EngineCoordinator* coordinatorFor(const Run& run) const;
    void initializeProgress(const Run& run);
    void subscribeToProgress(const Run& run);
    void handleProgress(double value, DashboardMainStep area);
    void publishOverallProgress();

    CoordinatorReference m_coordinator;
    std::shared_ptr<DashboardStorageService> m_storageService;
    std::shared_ptr<DashboardCleanupServiceType> m_cleanupService;
    std::shared_ptr<DashboardPerformanceServiceType> m_performanceService;
    std::shared_ptr<DashboardSecurityServiceType> m_securityService;
    TaskHandle m_fixTask;
    std::optional<DashboardMainStep> m_currentStep;
    engineprogress::StepProgressMap m_stepProgress;
    Subscriptions m_cancellables;
    std::vector<DashboardMainStep> m_selectedSteps;
    std::map<DashboardMainStep, StepFixIntent> m_stepIntents;
    SignpostLogger m_tracer;
    std::uint64_t m_generation = 0;
};
