#pragma once

#include "engine/AreaRunEngine.h"

#include <QCoroTask>

#include <memory>
#include <optional>
#include <vector>

// Runs the scan half of a scan-and-fix flow: the requested areas one after
// another through their services, reporting statuses, step states, progress
// and results to the coordinator, keeping each area's fix payload for the fix
// and writing the whole scan to the history file when it completes.
//
// Main thread. Always owned through a shared_ptr (create()): a running scan
// keeps its engine alive until it ends. One run at a time; cancelScan() makes
// the engine idle at once while the cancelled run winds down, and that run
// never touches the state or the reports of a run started after it
// (AreaRunEngine holds the run skeleton both engines share).
class ScanEngine final : public AreaRunEngine {
public:
    static std::shared_ptr<ScanEngine> create(std::shared_ptr<DashboardStorageService> storageService,
                                              std::shared_ptr<DashboardCleanupServiceType> cleanupService,
                                              std::shared_ptr<DashboardPerformanceServiceType> performanceService,
                                              std::shared_ptr<DashboardSecurityServiceType> securityService);

    // Starts a run over `steps` (all three areas when none or empty are
    // given) and returns once it has been started; ignored while a run is active.
    QCoro::Task<void> startScan(std::optional<std::vector<DashboardMainStep>> steps = std::nullopt);
    void cancelScan() { cancelRun(); }

    bool isScanning() const { return isRunning(); }
    // The results of the current run, in the order its areas finished.
    const std::vector<StepResult>& accumulatedStepResults() const { return m_accumulatedStepResults; }

private:
    ScanEngine(std::shared_ptr<DashboardStorageService> storageService,
               std::shared_ptr<DashboardCleanupServiceType> cleanupService,
               std::shared_ptr<DashboardPerformanceServiceType> performanceService,
               std::shared_ptr<DashboardSecurityServiceType> securityService);

    QCoro::Task<void> prepareRun(const Run& run) override;
    QCoro::Task<std::optional<AreaOperation>> prepareArea(const Run& run, DashboardMainStep area) override;
    QCoro::Task<void> keepAreaOutcome(const Run& run, DashboardMainStep area, AreaOutcome outcome) override;
    void areaFailed(const Run& run, DashboardMainStep area, const QString& reason) override;
    QCoro::Task<void> completeRun(const Run& run) override;
    void runCancelled(const Run& run) override;
    void runFailed(const Run& run, const QString& reason) override;
    void cancelAreaService(DashboardCancelableServiceType& service) override { service.cancelScan(); }
    void clearRunState() override { m_accumulatedStepResults.clear(); }

    QCoro::Task<AreaOutcome> runAreaStep(DashboardMainStep area);
    void storeStepResult(const Run& run, const StepResult& result);

    std::vector<StepResult> m_accumulatedStepResults;
};
