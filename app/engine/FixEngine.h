#pragma once

#include "engine/AreaRunEngine.h"
#include "engine/contracts/StepFixIntent.h"

#include <QCoroTask>

#include <map>
#include <memory>
#include <optional>
#include <vector>

// Runs the fix half of a scan-and-fix flow: each area's stored payload goes to
// that area's service, what comes back replaces the payload and the area's
// entry in the history file, and every state change and progress value goes
// to the coordinator.
//
// Main thread; always owned through a shared_ptr (create()), and a running fix
// keeps its engine alive. One run at a time; after cancelFix() the cancelled
// run winds down without touching a newer run (AreaRunEngine holds the run
// skeleton both engines share).
class FixEngine final : public AreaRunEngine {
public:
    static std::shared_ptr<FixEngine> create(std::shared_ptr<DashboardStorageService> storageService,
                                             std::shared_ptr<DashboardCleanupServiceType> cleanupService,
                                             std::shared_ptr<DashboardPerformanceServiceType> performanceService,
                                             std::shared_ptr<DashboardSecurityServiceType> securityService);

    // Starts a fix of `steps` (all three areas when none or empty are given;
    // an area listed twice counts once) and returns once it has been started.
    // Scope and selection only reach the Cleanup area. Ignored while a run is active.
    QCoro::Task<void> startFix(std::optional<std::vector<DashboardMainStep>> steps, GrandScanFixMode mode,
                               std::optional<CleanupFixScope> scope,
                               std::optional<CleanupDeletionSelection> selection);
    void cancelFix() { cancelRun(); }

    bool isFixing() const { return isRunning(); }
    const std::map<DashboardMainStep, StepFixIntent>& stepIntents() const { return m_stepIntents; }

private:
    FixEngine(std::shared_ptr<DashboardStorageService> storageService,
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
    void cancelAreaService(DashboardCancelableServiceType& service) override { service.cancelFix(); }
    void clearRunState() override { m_stepIntents.clear(); }

    QCoro::Task<AreaOutcome> fixArea(DashboardMainStep area, StepFixIntent intent, FixPayloadDraft payload);
    // The area's entry in the stored scan history (its last scan, or the fix
    // that followed it); none when there is no history or no such entry.
    QCoro::Task<std::optional<StepResult>> storedResultOf(DashboardMainStep area);
    // A Security fix's summary keeps what its scan could not read.
    static void keepUnscannedPaths(StepResult& fixResult, const std::optional<StepResult>& scanResult);

    std::map<DashboardMainStep, StepFixIntent> m_stepIntents;
};
