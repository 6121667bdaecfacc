/*
 * Samples processor activity through the injected readers. Four loops (CPU load, usage percentage,
 * thermal state, heavy processes of the current user) run as detached coroutines. Each loop is
 * tied to the token its start method takes through restart(), and each publishes into its own
 * observable value with set() between cancellable pauses. highCPUConsumingProcesses instead takes
 * one snapshot of all processes, waits the given seconds and compares. Both process listings
 * record the start time of every listed process in m_listedStartTimes, which terminateProcess
 * needs before it signals anything.
 */
#include "performance/CPUOptimizingService.h"

#include "performance/CPUTickArithmetic.h"
#include "platform/PasswdUserAccountReader.h"
#include "platform/ProcHostStatisticsReader.h"
#include "platform/ProcProcessTableReader.h"
#include "platform/SysfsThermalStateReader.h"
#include "shared/async/CancellablePause.h"
#include "shared/async/DetachedTask.h"

#include <algorithm>

namespace {

// Sorts by CPU share, highest first. std::sort is not stable, so processes with equal usage come
// out in no fixed order.
void sortByUsage(std::vector<ProcessCPUInfo>& processes)
{
    std::sort(processes.begin(), processes.end(),
              [](const ProcessCPUInfo& a, const ProcessCPUInfo& b) { return a.CPUUsage > b.CPUUsage; });
}

} // namespace

CPUOptimizingService::Readers CPUOptimizingService::Readers::system()
{
    return Readers{
        .host = std::make_shared<platform::ProcHostStatisticsReader>(),
        .processes = std::make_shared<platform::ProcProcessTableReader>(),
        .accounts = std::make_shared<platform::PasswdUserAccountReader>(),
        .thermal = std::make_shared<platform::SysfsThermalStateReader>(),
        .signaller = std::make_shared<platform::ProcessSignaller>(),
    };
}

CPUOptimizingService::CPUOptimizingService()
    : CPUOptimizingService(Readers::system())
{
}

CPUOptimizingService::CPUOptimizingService(Readers readers, std::chrono::milliseconds samplingSecond)
    : m_readers(std::move(readers))
    , m_samplingSecond(samplingSecond)
    , m_logger(UnifiedLogger::forBundle(QStringLiteral("CPUOptimizingService")))
{
}

CPUOptimizingService::~CPUOptimizingService()
{
    // Each loop looks at its token after every pause and stops once it is
    // cancelled, so none touches this service after it has gone.
    for (const TaskHandle* loop : {&m_cpuUsageMonitoringTask, &m_cpuLoadMonitoringTask, &m_cpuUsagePercentageTask,
                                   &m_cpuTemperatureMonitoringTask})
        loop->cancel();
}

void CPUOptimizingService::startCPUUsagePercentageMonitoring(std::chrono::milliseconds interval)
{
    // Each start takes a new token from its task handle through restart() and runs the loop
    // detached; from then on only that token governs the loop.
    startDetached(runUsagePercentageLoop(m_cpuUsagePercentageTask.restart(), interval));
}

void CPUOptimizingService::startCPULoadMonitoring(std::chrono::milliseconds interval)
{
    startDetached(runCPULoadLoop(m_cpuLoadMonitoringTask.restart(), interval));
}

void CPUOptimizingService::startCPUTemperatureMonitoring(std::chrono::milliseconds interval)
{
    startDetached(runTemperatureLoop(m_cpuTemperatureMonitoringTask.restart(), interval));
}

void CPUOptimizingService::startCPUUsageMonitoring(std::chrono::milliseconds interval, double threshold)
{
    // When the current user's account name cannot be resolved, nothing starts. restart() is then
    // never reached, so a loop already running keeps its token.
    const uid_t uid = m_readers.accounts->currentUserId();
    const auto account = m_readers.accounts->accountName(uid);
    if (!account)
        return;
    startDetached(runProcessListLoop(m_cpuUsageMonitoringTask.restart(), interval, threshold, uid, *account));
}

void CPUOptimizingService::stopCPUUsageMonitoring()
{
    m_cpuUsageMonitoringTask.cancelAndClear();
    // Forgetting the listed start times makes terminateProcess answer processChanged for every
    // process until a new listing is made.
    m_listedStartTimes.clear();
    if (!m_topProcesses.value().empty())
        m_topProcesses.set({});
}

std::optional<CPULoad> CPUOptimizingService::currentCPULoad()
{
    const auto ticks = m_readers.host->readCPUTicks();
    if (!ticks)
        return std::nullopt;
    // The first successful reading only becomes the baseline, so the first call always yields
    // nothing.
    if (!m_previousCPULoadInfo) {
        m_previousCPULoadInfo = ticks;
        return std::nullopt;
    }
    const platform::CPUTicks delta = CPUTickArithmetic::difference(*ticks, *m_previousCPULoadInfo);
    // Summed in 64 bits because four 32-bit tick counts can exceed the 32-bit range. For a
    // baseline of user 100, system 50, idle 800, nice 0 and a reading of 130, 60, 900, 0, the
    // deltas are 30, 10, 100 and 0, summing to 140.
    const uint64_t sum = uint64_t(delta.user) + delta.system + delta.idle + delta.nice;
    // With no ticks elapsed, the baseline is kept, so the next delta spans both intervals.
    if (sum == 0)
        return std::nullopt;
    m_previousCPULoadInfo = ticks;
    return CPULoad{delta.user, delta.system, delta.idle, delta.nice, m_readers.host->processorCount()};
}

QCoro::Task<> CPUOptimizingService::runCPULoadLoop(CancellationToken token, std::chrono::milliseconds interval)
{
    while (!token.isCancelled()) {
        // An empty result is published too, so observers see the first turn's nothing and any
        // failed read.
        m_cpuLoad.set(currentCPULoad());
        auto pause = cancellablePause(token, interval);
        co_await pause;
    }
}

QCoro::Task<> CPUOptimizingService::runUsagePercentageLoop(CancellationToken token,
                                                           std::chrono::milliseconds interval)
{
    std::optional<platform::CPUTicks> previous;
    while (!token.isCancelled()) {
        const auto ticks = m_readers.host->readCPUTicks();
        // A failed read leaves the earlier baseline in place, so the next percentage covers the
        // gap.
        if (!ticks) {
            m_logger.error(QStringLiteral("host_statistics failed: %1").arg(-1));
        } else {
            if (previous) {
                if (const auto percentage = CPUTickArithmetic::usagePercentage(*ticks, *previous))
                    m_cpuUsagePercentage.set(*percentage);
            }
            previous = ticks;
        }
        auto pause = cancellablePause(token, interval);
        co_await pause;
    }
}

QCoro::Task<> CPUOptimizingService::runTemperatureLoop(CancellationToken token, std::chrono::milliseconds interval)
{
    while (!token.isCancelled()) {
        // A machine without a readable sensor (most virtual machines) runs
        // nominal: nothing to warn about.
        const platform::ThermalState state =
            m_readers.thermal->readThermalState().value_or(platform::ThermalState::nominal);
        // Only a change of state is published and logged.
        if (state != m_cpuThermalState.value()) {
            m_cpuThermalState.set(state);
            m_logger.debug(QStringLiteral("Updated CPU thermal state: %1").arg(platform::thermalStateName(state)));
        }
        auto pause = cancellablePause(token, interval);
        co_await pause;
    }
}

QCoro::Task<> CPUOptimizingService::runProcessListLoop(CancellationToken token, std::chrono::milliseconds interval,
                                                       double threshold, uid_t uid, QString account)
{
    // Each turn's reading is the next turn's baseline, so every process is
    // read once a turn, not twice.
    ProcessTable previous = readProcessesOf(uid);
    auto previousTime = std::chrono::steady_clock::now();
    // The first list comes after the shorter of interval and kFirstListWindow; later turns wait
    // the full interval.
    auto wait = std::min(interval, kFirstListWindow);
    while (!token.isCancelled()) {
        auto pause = cancellablePause(token, wait);
        co_await pause;
        // A stopped or restarted loop publishes nothing more, and a
        // destroyed service (its destructor cancels the loop) is not touched.
        if (token.isCancelled())
            co_return;
        ProcessTable current = readProcessesOf(uid);
        // The measured steady_clock time between readings divides the CPU time, not the nominal
        // interval, so a late wake-up does not inflate usage.
        const auto now = std::chrono::steady_clock::now();
        m_topProcesses.set(usageBetween(previous, current, now - previousTime, threshold, account));
        previous = std::move(current);
        previousTime = now;
        wait = interval;
    }
}

bool CPUOptimizingService::isHeavy(double busyProcessors, double processors, double thresholdPercent)
{
    // The machine's share alone misses a process pinned at 100 % on a
    // machine of many processors: it keeps its processor, and whatever
    // waits on it, busy all the same.
    if (busyProcessors >= 1.0)
        return true;
    // Example with 8 processors and a 20 % threshold: a process using 1.0 processor (12.5 %) is
    // heavy by the rule above, while one using 0.9 (11.25 %) is not. The max keeps a reported
    // count of zero from dividing by zero.
    return busyProcessors / std::max(1.0, processors) * 100.0 >= thresholdPercent;
}

QCoro::Task<std::vector<ProcessCPUInfo>> CPUOptimizingService::highCPUConsumingProcesses(
    std::chrono::seconds duration, double threshold, std::function<void(int)> progress, CancellationToken token)
{
    const auto account = m_readers.accounts->accountName(m_readers.accounts->currentUserId());
    // Without the current account name, the scan returns an empty list at once, without waiting.
    if (!account)
        co_return std::vector<ProcessCPUInfo>{};
    // The snapshot covers every readable process of all users; ownership is checked only at the
    // end.
    const Snapshot snapshot = takeSnapshot();
    const auto seconds = duration.count();
    // With a duration of 4 seconds, progress reports 25, 50, 75 and 100. With 0 seconds the loop
    // is skipped, and usageOverInterval returns an empty list.
    for (int64_t second = 1; second <= seconds; ++second) {
        auto oneSecond = cancellablePause(token, m_samplingSecond);
        co_await oneSecond;
        // The token is checked after each pause and before progress is reported, so a cancelled
        // scan reports no further progress.
        token.throwIfCancelled();
        if (progress)
            progress(static_cast<int>(static_cast<double>(second) / static_cast<double>(seconds) * 100.0));
    }
    // Usage is divided by the nominal duration, not by the time the m_samplingSecond pauses
    // actually took.
    co_return usageOverInterval(snapshot, duration, threshold, *account);
}

CPUOptimizingService::Snapshot CPUOptimizingService::takeSnapshot() const
{
    Snapshot snapshot;
    for (const int32_t pid : m_readers.processes->listProcessIds()) {
        // Process id 0 is left out, here and in readProcessesOf.
        if (pid == 0)
            continue;
        if (const auto record = m_readers.processes->readProcess(pid))
            snapshot[pid] = {static_cast<double>(record->cpuTimeNanoseconds), record->startTime};
    }
    return snapshot;
}

CPUOptimizingService::ProcessTable CPUOptimizingService::readProcessesOf(uid_t uid) const
{
    ProcessTable table;
    for (const int32_t pid : m_readers.processes->listProcessIds()) {
        if (pid == 0)
            continue;
        auto record = m_readers.processes->readProcess(pid);
        if (record && record->uid == uid)
            table.emplace(pid, std::move(*record));
    }
    return table;
}

std::vector<ProcessCPUInfo> CPUOptimizingService::usageBetween(const ProcessTable& before, const ProcessTable& after,
                                                               std::chrono::duration<double> interval,
                                                               double threshold, const QString& account)
{
    const double seconds = interval.count();
    // A zero, negative or NaN interval yields an empty list and leaves m_listedStartTimes as it
    // was.
    if (!(seconds > 0))
        return {};
    const double processors = std::max(1u, m_readers.host->processorCount());
    const std::string owner = account.toStdString();
    std::vector<ProcessCPUInfo> result;
    std::map<int32_t, uint64_t> startTimes;
    for (const auto& [pid, record] : after) {
        const auto earlier = before.find(pid);
        // New since the last turn, or the id now belongs to a later process.
        if (earlier == before.end() || earlier->second.startTime != record.startTime)
            continue;
        const double delta = static_cast<double>(record.cpuTimeNanoseconds)
            - static_cast<double>(earlier->second.cpuTimeNanoseconds);
        // A CPU time that went down is skipped rather than shown as negative usage.
        if (delta < 0)
            continue;
        // Nanoseconds of CPU time over seconds of wall time give busy processors: 2e9 ns over 4 s
        // is 0.5, which on 4 processors is 12.5 %.
        const double busyProcessors = delta / 1e9 / seconds;
        const double usage = busyProcessors / processors * 100.0;
        if (!isHeavy(busyProcessors, processors, threshold))
            continue;
        result.push_back({pid, record.name.toStdString(), owner, usage});
        startTimes[pid] = record.startTime;
    }
    sortByUsage(result);
    // Replaced, not merged: only processes of this latest list can be signalled.
    m_listedStartTimes = std::move(startTimes);
    return result;
}

std::vector<ProcessCPUInfo> CPUOptimizingService::usageOverInterval(const Snapshot& snapshot,
                                                                   std::chrono::duration<double> interval,
                                                                   double threshold, const QString& account)
{
    const double seconds = interval.count();
    if (!(seconds > 0))
        return {};
    const double processors = std::max(1u, m_readers.host->processorCount());
    std::vector<ProcessCPUInfo> result;
    std::map<int32_t, uint64_t> startTimes;
    for (const auto& [pid, sampled] : snapshot) {
        const auto record = m_readers.processes->readProcess(pid);
        // Gone, or the id now belongs to a process that started after the snapshot.
        if (!record || record->startTime != sampled.startTime)
            continue;
        // The snapshot held every user's processes. Here a process is kept only when its owner's
        // name equals the current account, and owners whose name cannot be resolved are dropped.
        const auto owner = m_readers.accounts->accountName(record->uid);
        if (!owner)
            continue;
        const double delta = static_cast<double>(record->cpuTimeNanoseconds) - sampled.cpuTimeNanoseconds;
        if (delta < 0)
            continue;
        const double busyProcessors = delta / 1e9 / seconds;
        const double usage = busyProcessors / processors * 100.0;
        if (!isHeavy(busyProcessors, processors, threshold) || *owner != account)
            continue;
        result.push_back({pid, record->name.toStdString(), owner->toStdString(), usage});
        startTimes[pid] = record->startTime;
    }
    sortByUsage(result);
    m_listedStartTimes = std::move(startTimes);
    return result;
}

platform::ProcessSignaller::Outcome CPUOptimizingService::terminateProcess(const ProcessCPUInfo& process,
                                                                           int signalNumber)
{
    // Ids of zero and below are refused before any lookup.
    if (process.pid <= 0)
        return platform::ProcessSignaller::Outcome::invalidProcessId;
    const auto listed = m_listedStartTimes.find(process.pid);
    if (listed == m_listedStartTimes.end())
        return platform::ProcessSignaller::Outcome::processChanged;
    // The start time recorded when the process was listed is handed to the signaller along with
    // the pid and signal number.
    return m_readers.signaller->signal(process.pid, listed->second, signalNumber);
}
