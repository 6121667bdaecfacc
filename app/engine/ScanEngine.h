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

#include <QCoroTask>

#include <cstdint>
#include <memory>
#include <optional>
#include <vector>

class SignpostLoggerGroup;

// Runs the scan half of a scan-and-fix flow: the requested areas one after
// another through their services, reporting statuses, step states, progress
// and results to the coordinator, keeping each area's fix payload for the fix
// and writing the whole scan to the history file when it completes.
//
// Main thread. Always owned through a shared_ptr (create()): a running scan
// keeps its engine alive until it ends. One run at a time; cancelScan() makes
// the engine idle at once while the cancelled run winds down, and that run
// never touches the state or the reports of a run started after it.
class ScanEngine : public std::enable_shared_from_this<ScanEngine> {
public:
    static std::shared_ptr<ScanEngine> create(std::shared_ptr<DashboardStorageService> storageService,
                                              std::shared_ptr<DashboardCleanupServiceType> cleanupService,
                                              std::shared_ptr<DashboardPerformanceServiceType> performanceService,
                                              std::shared_ptr<DashboardSecurityServiceType> securityService);

    void setCoordinator(EngineCoordinator* coordinator) { m_coordinator.set(coordinator); }

    // Starts a run over `steps` (all three areas when none or empty are
    // given) and returns once it has been started; ignored while a run is active.
    QCoro::Task<void> startScan(std::optional<std::vector<DashboardMainStep>> steps = std::nullopt);
    void cancelScan();

    bool isScanning() const { return m_isScanning; }
    const std::vector<DashboardMainStep>& selectedSteps() const { return m_selectedSteps; }
    std::optional<DashboardMainStep> currentStep() const { return m_currentStep; }
    const std::vector<StepResult>& accumulatedStepResults() const { return m_accumulatedStepResults; }

    struct AreaStepOutcome {
        StepResult result;
        FixPayloadDraft payload;
    };

private:
    ScanEngine(std::shared_ptr<DashboardStorageService> storageService,
               std::shared_ptr<DashboardCleanupServiceType> cleanupService,
               std::shared_ptr<DashboardPerformanceServiceType> performanceService,
               std::shared_ptr<DashboardSecurityServiceType> securityService);

    // What a run carries with it; `generation` tells it whether a newer run
    // has started since (then it only winds down, silently).
    struct Run {
        std::uint64_t generation = 0;
        CancellationToken token;
        std::vector<DashboardMainStep> areas;
    };

    QCoro::Task<void> performScan(Run run);
    QCoro::Task<std::vector<StepResult>> runSteps(const Run& run, SignpostLoggerGroup& group);
    QCoro::Task<AreaStepOutcome> runAreaStep(DashboardMainStep area);
    bool isServiceConfigured(DashboardMainStep area) const;
    DashboardCancelableServiceType* cancelableService(DashboardMainStep area) const;

    bool isCurrent(const Run& run) const { return run.generation == m_generation; }
    EngineCoordinator* coordinatorFor(const Run& run) const;
    void resetState();
    void initializeProgress(const Run& run);
    void subscribeToProgress(const Run& run);
    void handleProgress(double value, DashboardMainStep area);
    void publishOverallProgress();
    void storeStepResult(const Run& run, const StepResult& result, std::vector<StepResult>& runResults);

    CoordinatorReference m_coordinator;
    std::shared_ptr<DashboardStorageService> m_storageService;
    std::shared_ptr<DashboardCleanupServiceType> m_cleanupService;
    std::shared_ptr<DashboardPerformanceServiceType> m_performanceService;
    std::shared_ptr<DashboardSecurityServiceType> m_securityService;
    TaskHandle m_scanTask;
    std::optional<DashboardMainStep> m_currentStep;
    engineprogress::StepProgressMap m_stepProgress;
    std::vector<StepResult> m_accumulatedStepResults;
    Subscriptions m_cancellables;
    bool m_isScanning = false;
    std::vector<DashboardMainStep> m_selectedSteps;
    SignpostLogger m_tracer;
    std::uint64_t m_generation = 0;
};
