#pragma once

#include "engine/contracts/DashboardPerformanceServiceType.h"
#include "engine/storage/DashboardStorageService.h"
#include "performance/BatteryHealthProviding.h"
#include "performance/CPUOptimizingService.h"
#include "performance/DiskHealthProviding.h"
#include "performance/RAMOptimizingService.h"
#include "performance/StartupManager.h"
#include "shared/async/CancellationToken.h"
#include "shared/async/PublishedValue.h"
#include "shared/async/TaskHandle.h"
#include "shared/model/PerformanceSubStepId.h"
#include "shared/model/ScanResult.h"

#include <QCoroTask>

#include <array>
#include <chrono>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <utility>
#include <vector>

// The Performance area service: one scan reads the disk's SMART status, the
// startup items, the memory figures, the CPU load with the CPU-heavy
// processes, and the battery; its fix frees memory (automatic mode) and
// refreshes the memory figures. Main thread. Owned through a shared_ptr: a
// scan or fix that ends after the service has gone reports nothing.
class PerformanceService final : public DashboardPerformanceServiceType,
                                 public std::enable_shared_from_this<PerformanceService> {
public:
    // The stored dashboard scan, or none (absent or unreadable history).
    using ScanHistoryLoader = std::function<QCoro::Task<std::optional<ScanResult>>()>;

    struct Collaborators {
        std::shared_ptr<DiskHealthProviding> diskHealthService;
        std::shared_ptr<RAMOptimizingService> ramService;
        std::shared_ptr<CPUOptimizingService> cpuService;
        ScanHistoryLoader loadScanHistory;
        std::shared_ptr<BatteryHealthProviding> batteryService;
        std::shared_ptr<StartupManager> startupManager;
    };

    // The fixed pauses, injectable so tests do not wait.
    struct Timing {
        std::chrono::milliseconds cpuLoadWindow = std::chrono::seconds(1);
        std::chrono::seconds heavyProcessSampling = std::chrono::seconds(10);
        std::chrono::milliseconds skipRampStep = std::chrono::milliseconds(10);
    };

    struct PerformanceScanReport {
        std::vector<StartupEntry> startupItems;
        std::optional<DiskHealthReport> diskHealth;
        std::optional<::CPUReport> CPUReport;
        std::optional<RAMReport> ramLoad;
        std::optional<BatteryHealthReport> batteryHealth;
    };

    // The sub-steps in the order they run, with their share of the total.
    static constexpr std::array<std::pair<PerformanceSubStepId, double>, 5> kSubSteps{{
        {PerformanceSubStepId::diskHealth, 0.10},
        {PerformanceSubStepId::startupItems, 0.10},
        {PerformanceSubStepId::ram, 0.15},
        {PerformanceSubStepId::cpu, 0.50},
        {PerformanceSubStepId::battery, 0.15},
    }};
    static constexpr double kHeavyProcessThreshold = 30.0;

    // Reads the scan history of the composition root's storage.
    static ScanHistoryLoader historyLoader(std::shared_ptr<DashboardStorageService> storageService);

    // The dashboard's: builds its own disk-health, CPU, startup and battery parts.
    PerformanceService(std::shared_ptr<DashboardStorageService> storageService,
                       std::shared_ptr<RAMOptimizingService> ramService);
    PerformanceService(ScanHistoryLoader loadScanHistory, std::shared_ptr<RAMOptimizingService> ramService);
    explicit PerformanceService(Collaborators collaborators);
    PerformanceService(Collaborators collaborators, Timing timing);

    QCoro::Task<Outcome> scan() override;
    QCoro::Task<Outcome> fix(PerformanceFixPayload payload, GrandScanFixMode mode) override;
    QCoro::Task<Outcome> fix(PerformanceFixPayload payload, GrandScanFixMode mode,
                             std::optional<StepResult> scanResult) override;
    // The total progress without repeated values, current value first.
    Publisher<double> progressPublisher() const override { return m_totalProgress; }
    void cancelScan() override;
    void cancelFix() override;

    double totalProgress() const { return m_totalProgress.value(); }
    const std::map<PerformanceSubStepId, double>& stepProgresses() const { return m_stepProgresses; }
    // The running scan's handle; the Performance page cancels it directly.
    TaskHandle& scanTask() { return m_scanTask; }
    bool isFixing() const { return m_fixTask.isActive(); }

private:
    void setStepProgress(PerformanceSubStepId step, double progress);
    void updateTotalProgress();
    void reportCPULoadProgress(int percent);

    QCoro::Task<std::optional<PerformanceScanData>> loadLastPerformanceScanData();
    QCoro::Task<Outcome> performScanSteps(CancellationToken token, std::optional<PerformanceScanData> previousData);
    QCoro::Task<> scanDiskHealth(PerformanceScanReport& report);
    void scanStartupItems(PerformanceScanReport& report);
    void scanMemory(PerformanceScanReport& report, const std::optional<PerformanceScanData>& previousData);
    QCoro::Task<> scanCPU(PerformanceScanReport& report, CancellationToken token);
    void scanBattery(PerformanceScanReport& report);
    Outcome finishScan(const PerformanceScanReport& report, const std::optional<PerformanceScanData>& previousData);

    QCoro::Task<Outcome> performFix(CancellationToken token, PerformanceFixPayload payload, GrandScanFixMode mode,
                                    std::optional<StepResult> scanResult);
    static PerformanceScanData baseScanData(const std::optional<StepResult>& scanResult);
    QCoro::Task<std::pair<std::optional<uint64_t>, bool>> performAutoRAMOptimization();
    QCoro::Task<> pauseIgnoringCancellation(std::chrono::milliseconds duration);

    Collaborators m_collaborators;
    Timing m_timing;
    PublishedValue<double> m_totalProgress{0.0, PublishedRepeats::Skip};
    std::map<PerformanceSubStepId, double> m_stepProgresses;
    TaskHandle m_scanTask;
    TaskHandle m_fixTask;
};
