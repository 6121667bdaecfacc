#pragma once

#include "performance/CPULoad.h"
#include "platform/CPUTicks.h"
#include "platform/HostStatisticsReader.h"
#include "platform/ProcessSignaller.h"
#include "platform/ProcessTableReader.h"
#include "platform/ThermalStateReader.h"
#include "platform/UserAccountReader.h"
#include "shared/async/CancellationToken.h"
#include "shared/async/PublishedValue.h"
#include "shared/async/TaskHandle.h"
#include "shared/logging/UnifiedLogger.h"
#include "shared/model/ProcessCPUInfo.h"

#include <QCoroTask>

#include <chrono>
#include <csignal>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <vector>

// Watches the processor: four monitoring loops that each refresh one published
// value at an interval, a one-shot CPU-load reading against the instance's
// previous reading, and a one-shot sampling of the user's CPU-heavy processes.
// Main thread only. Destroying the service stops its loops.
class CPUOptimizingService {
public:
    struct Readers {
        std::shared_ptr<const platform::HostStatisticsReader> host;
        std::shared_ptr<const platform::ProcessTableReader> processes;
        std::shared_ptr<const platform::UserAccountReader> accounts;
        std::shared_ptr<const platform::ThermalStateReader> thermal;
        std::shared_ptr<const platform::ProcessSignaller> signaller;

        // The running system's /proc and /sys.
        static Readers system();
    };

    CPUOptimizingService();
    // `samplingSecond` is how long one second of the one-shot sampling lasts;
    // tests shorten it so they do not wait.
    explicit CPUOptimizingService(Readers readers,
                                  std::chrono::milliseconds samplingSecond = std::chrono::seconds(1));
    ~CPUOptimizingService();
    CPUOptimizingService(const CPUOptimizingService&) = delete;
    CPUOptimizingService& operator=(const CPUOptimizingService&) = delete;

    // The user's processes at or above the loop's threshold, highest first.
    Publisher<std::vector<ProcessCPUInfo>> topProcessorConsumingProcesses() const { return m_topProcesses; }
    Publisher<std::optional<CPULoad>> cpuLoad() const { return m_cpuLoad; }
    Publisher<int> cpuUsagePercentage() const { return m_cpuUsagePercentage; }
    Publisher<platform::ThermalState> cpuThermalState() const { return m_cpuThermalState; }

    // Each (re)starts its loop; a running loop of the same kind is cancelled.
    void startCPUUsagePercentageMonitoring(std::chrono::milliseconds interval);
    void startCPULoadMonitoring(std::chrono::milliseconds interval);
    void startCPUTemperatureMonitoring(std::chrono::milliseconds interval);
    // Listing the processes reads a few files of every process each turn, by
    // far the dearest of the four loops, so it runs only while something
    // shows the list. Its first list comes after `kFirstListWindow` (or the
    // interval, when shorter), so a page that starts it fills almost at once;
    // each later one spans the interval since the previous list.
    void startCPUUsageMonitoring(std::chrono::milliseconds interval, double threshold);
    // Ends the process-list loop and empties the list: a list nobody watches
    // goes stale, and Quit must never reach a process from it.
    void stopCPUUsageMonitoring();
    bool isMonitoringCPUUsage() const { return m_cpuUsageMonitoringTask.isActive(); }

    static constexpr std::chrono::milliseconds kFirstListWindow{250};

    // The ticks since the previous reading on this instance; none on the first
    // reading, a failed reading, or when no tick passed (the baseline stays).
    std::optional<CPULoad> currentCPULoad();

    // Whether a process is heavy: it takes at least `thresholdPercent` of the
    // whole machine (all `processors`), or keeps at least one whole processor
    // busy (`busyProcessors` is its processor time over the wall time).
    static bool isHeavy(double busyProcessors, double processors, double thresholdPercent);

    // Samples the user's processes over `duration` (whole seconds, at least 1),
    // calls `progress` with a whole percent after each second, and returns the
    // heavy processes (isHeavy() with `threshold`), highest first. A cancel of
    // `token` ends the sampling at once with a CancellationError.
    QCoro::Task<std::vector<ProcessCPUInfo>> highCPUConsumingProcesses(std::chrono::seconds duration,
                                                                       double threshold,
                                                                       std::function<void(int)> progress,
                                                                       CancellationToken token = {});

    // Signals a process from the latest list this service produced, only when
    // it is still that process (same pid and start time).
    platform::ProcessSignaller::Outcome terminateProcess(const ProcessCPUInfo& process, int signalNumber = SIGTERM);

private:
    struct SampledProcess {
        double cpuTimeNanoseconds = 0;
        uint64_t startTime = 0;
    };
    using Snapshot = std::map<int32_t, SampledProcess>;

    // The user's processes as the loop compares them from turn to turn.
    using ProcessTable = std::map<int32_t, platform::ProcessRecord>;

    Snapshot takeSnapshot() const;
    ProcessTable readProcessesOf(uid_t uid) const;
    std::vector<ProcessCPUInfo> usageBetween(const ProcessTable& before, const ProcessTable& after,
                                             std::chrono::duration<double> interval, double threshold,
                                             const QString& account);
    std::vector<ProcessCPUInfo> usageOverInterval(const Snapshot& snapshot, std::chrono::duration<double> interval,
                                                  double threshold, const QString& account);

    QCoro::Task<> runCPULoadLoop(CancellationToken token, std::chrono::milliseconds interval);
    QCoro::Task<> runUsagePercentageLoop(CancellationToken token, std::chrono::milliseconds interval);
    QCoro::Task<> runTemperatureLoop(CancellationToken token, std::chrono::milliseconds interval);
    QCoro::Task<> runProcessListLoop(CancellationToken token, std::chrono::milliseconds interval, double threshold,
                                     uid_t uid, QString account);

    Readers m_readers;
    std::chrono::milliseconds m_samplingSecond;
    UnifiedLogger m_logger;

    PublishedValue<std::vector<ProcessCPUInfo>> m_topProcesses;
    PublishedValue<std::optional<CPULoad>> m_cpuLoad;
    PublishedValue<int> m_cpuUsagePercentage{0};
    PublishedValue<platform::ThermalState> m_cpuThermalState{platform::ThermalState::nominal};

    TaskHandle m_cpuUsageMonitoringTask;
    TaskHandle m_cpuLoadMonitoringTask;
    TaskHandle m_cpuUsagePercentageTask;
    TaskHandle m_cpuTemperatureMonitoringTask;
    std::optional<platform::CPUTicks> m_previousCPULoadInfo;
    // Start times of the processes in the latest list, so a signal reaches
    // only the process the user saw.
    std::map<int32_t, uint64_t> m_listedStartTimes;
};
