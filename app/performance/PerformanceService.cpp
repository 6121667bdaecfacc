/*
 * Runs the Performance area's scan: it loads the last stored performance data, then reads disk
 * health, startup items, memory, CPU load and heavy processes, and battery, in that fixed order,
 * on one shared report. Each sub-step writes its fraction into m_stepProgresses, and
 * updateTotalProgress folds those fractions into the published total by the kSubSteps weights. The
 * weak self-reference and the scan task handle keep a cancelled or failed scan from touching a
 * service that has already gone. finishScan fills defaults for missing sections and builds both
 * the step result and the fix payload.
 */
#include "performance/PerformanceService.h"

#include "engine/logging/DashboardLogger.h"
#include "performance/BatteryHealthService.h"
#include "performance/DiskHealthService.h"
#include "shared/async/CancellablePause.h"
#include "shared/async/CancellationError.h"
#include "shared/formatting/Formatting.h"

#include <QDateTime>

#include <algorithm>

namespace {

using Log = DashboardLogger::ServiceLogger;
constexpr ServiceArea kScanArea = ServiceArea::performanceScan;

// Formats a date as ISO 8601 text for the log lines.
QString dateText(Date date)
{
    return date.toQDateTime().toString(Qt::ISODate);
}

// Builds a bracketed, comma-separated list of entry names, e.g. "[A, B]"; no entries gives "[]".
QString entriesText(const std::vector<StartupEntry>& entries)
{
    QStringList names;
    for (const StartupEntry& entry : entries)
        names.append(QString::fromStdString(entry.name));
    return QLatin1Char('[') + names.join(QStringLiteral(", ")) + QLatin1Char(']');
}

// Puts every memory figure into one log line, with the pressure ratio written in its shortest
// decimal form.
QString memoryText(const MemoryUsage& usage)
{
    return QStringLiteral("MemoryUsage(free: %1, active: %2, inactive: %3, wired: %4, compressed: %5, total: %6, "
                          "used: %7, swapUsed: %8, pressure: %9)")
        .arg(usage.free)
        .arg(usage.active)
        .arg(usage.inactive)
        .arg(usage.wired)
        .arg(usage.compressed)
        .arg(usage.total)
        .arg(usage.used)
        .arg(usage.swapUsed)
        .arg(QString::fromStdString(shortestDecimalText(usage.pressure)));
}

} // namespace

PerformanceService::ScanHistoryLoader PerformanceService::historyLoader(
    std::shared_ptr<DashboardStorageService> storageService)
{
    // The lambda holds its own copy of the storage shared_ptr, so the storage stays alive as long
    // as the loader does.
    return [storageService] { return storageService->scanHistoryStorage().load(); };
}

PerformanceService::PerformanceService(std::shared_ptr<DashboardStorageService> storageService,
                                       std::shared_ptr<RAMOptimizingService> ramService)
    : PerformanceService(historyLoader(std::move(storageService)), std::move(ramService))
{
}

// Builds the default collaborators, sharing only the RAM service passed in; C++20 designated
// initializers must follow the member order of Collaborators.
PerformanceService::PerformanceService(ScanHistoryLoader loadScanHistory, std::shared_ptr<RAMOptimizingService> ramService)
    : PerformanceService(Collaborators{
          .diskHealthService = std::make_shared<DiskHealthService>(),
          .ramService = std::move(ramService),
          .cpuService = std::make_shared<CPUOptimizingService>(),
          .loadScanHistory = std::move(loadScanHistory),
          .batteryService = std::make_shared<BatteryHealthService>(),
          .startupManager = std::make_shared<StartupManager>(std::make_shared<StartupManagementService>(),
                                                             StartupDataAdapter::standard(),
                                                             DashboardLogger::startupManager()),
      })
{
}

// Uses the default Timing: a 1 s CPU window, 10 s of heavy-process sampling and a 10 ms ramp step.
PerformanceService::PerformanceService(Collaborators collaborators)
    : PerformanceService(std::move(collaborators), Timing{})
{
}

PerformanceService::PerformanceService(Collaborators collaborators, Timing timing)
    : m_collaborators(std::move(collaborators))
    , m_timing(timing)
{
}

void PerformanceService::setStepProgress(PerformanceSubStepId step, double progress)
{
    // Stores the step's fraction, then recomputes the total, so every sub-step update is published
    // at once.
    m_stepProgresses[step] = progress;
    updateTotalProgress();
}

void PerformanceService::updateTotalProgress()
{
    double total = 0;
    // Weights sum to 1.0; a step with no entry yet counts as 0, e.g. disk and startup done with
    // RAM at 1.0 gives 0.10 + 0.10 + 0.15 = 0.35.
    for (const auto& [step, weight] : kSubSteps) {
        const auto found = m_stepProgresses.find(step);
        total += weight * (found == m_stepProgresses.end() ? 0.0 : found->second);
    }
    m_totalProgress.set(std::clamp(total, 0.0, 1.0));
}

void PerformanceService::reportCPULoadProgress(int percent)
{
    Log::log(kScanArea, QStringLiteral("CPU Load Scan Progress: %1%").arg(percent));
    // The load window is the first 30% of the CPU step, e.g. 100% gives step progress 0.3, or 0.15
    // of the total.
    setStepProgress(PerformanceSubStepId::cpu, 0.3 * std::clamp(percent / 100.0, 0.0, 1.0));
}

QCoro::Task<std::optional<PerformanceScanData>> PerformanceService::loadLastPerformanceScanData()
{
    // With no loader there is no previous data, so the memory step keeps no purge date.
    if (!m_collaborators.loadScanHistory)
        co_return std::nullopt;
    auto loading = m_collaborators.loadScanHistory();
    const std::optional<ScanResult> stored = co_await loading;
    if (!stored)
        co_return std::nullopt;
    Log::log(kScanArea, QStringLiteral("Loaded last scan at ") + dateText(stored->timestamp));
    // Only the first performance step is used: if it carries no performance data the result is
    // none, even if a later step would have some.
    for (const StepResult& step : stored->steps) {
        if (step.stepId != DashboardMainStep::performance)
            continue;
        if (const PerformanceScanData* data = step.data.performance())
            co_return *data;
        co_return std::nullopt;
    }
    co_return std::nullopt;
}

QCoro::Task<PerformanceService::Outcome> PerformanceService::scan()
{
    // Tasks are awaited as named locals: g++ 12 mishandles temporaries inside
    // a co_await expression.
    auto loading = loadLastPerformanceScanData();
    // The previous data is loaded before the progress reset, so the old progress stays shown while
    // history loads.
    std::optional<PerformanceScanData> previousData = co_await loading;
    Log::started(kScanArea, DashboardOperationType::scan);
    // Clearing per-step fractions before publishing 0 keeps a later updateTotalProgress from
    // counting the last scan's steps.
    m_stepProgresses.clear();
    m_totalProgress.set(0.0);

    const CancellationToken token = m_scanTask.begin();
    // Taken before any await, so the catch blocks can tell whether the service still exists before
    // using its members.
    const std::weak_ptr<PerformanceService> self = weak_from_this();
    try {
        auto steps = performScanSteps(token, std::move(previousData));
        Outcome outcome = co_await steps;
        // Every exit path finishes the handle with this scan's own token.
        m_scanTask.finish(token);
        co_return outcome;
    } catch (const CancellationError&) {
        if (!self.expired()) {
            m_scanTask.finish(token);
            Log::cancelled(kScanArea, DashboardOperationType::scan, QStringLiteral("Task.cancel() caught in service"));
        }
        // A fresh CancellationError is thrown whether or not the service still exists, so callers
        // always see the cancel.
        throw CancellationError();
    } catch (const std::exception& error) {
        if (!self.expired()) {
            m_scanTask.finish(token);
            Log::failed(kScanArea, DashboardOperationType::scan, error);
        }
        throw;
    }
}

QCoro::Task<PerformanceService::Outcome> PerformanceService::performScanSteps(
    CancellationToken token, std::optional<PerformanceScanData> previousData)
{
    PerformanceScanReport report;
    // Each sub-step is preceded by a cancellation check, so a cancel stops the scan before the
    // next reading starts.
    token.throwIfCancelled();
    auto diskHealth = scanDiskHealth(report);
    co_await diskHealth;
    token.throwIfCancelled();
    scanStartupItems(report);
    token.throwIfCancelled();
    scanMemory(report, previousData);
    token.throwIfCancelled();
    auto cpu = scanCPU(report, token);
    co_await cpu;
    token.throwIfCancelled();
    scanBattery(report);
    // The report gathered so far and the previous data go to finishScan, which supplies defaults
    // for anything missing.
    co_return finishScan(report, previousData);
}

QCoro::Task<> PerformanceService::scanDiskHealth(PerformanceScanReport& report)
{
    // Only "disk0" is queried; a missing status becomes "Unknown", and the step counts as done
    // either way.
    auto query = m_collaborators.diskHealthService->getSMARTStatus(QStringLiteral("disk0"));
    const std::optional<QString> status = co_await query;
    const QString text = status.value_or(QStringLiteral("Unknown"));
    report.diskHealth = DiskHealthReport{0, text.toStdString()};
    Log::log(kScanArea, QStringLiteral("Disk Health Status: ") + text);
    setStepProgress(PerformanceSubStepId::diskHealth, 1.0);
}

void PerformanceService::scanStartupItems(PerformanceScanReport& report)
{
    // Every scan starts afresh: each entry comes back new, first seen now.
    report.startupItems = m_collaborators.startupManager->scan({});
    Log::log(kScanArea, QStringLiteral("Startup Items: ") + entriesText(report.startupItems));
    setStepProgress(PerformanceSubStepId::startupItems, 1.0);
}

void PerformanceService::scanMemory(PerformanceScanReport& report, const std::optional<PerformanceScanData>& previousData)
{
    const auto first = m_collaborators.ramService->getMemoryUsage();
    // A second reading is taken only when the first succeeded; both must succeed for a RAM report.
    const auto second = first ? m_collaborators.ramService->getMemoryUsage() : std::nullopt;
    if (first && second) {
        RAMReport ram;
        ram.free = first->free;
        ram.active = first->active;
        ram.inactive = first->inactive;
        ram.wired = first->wired;
        ram.compressed = first->compressed;
        ram.total = first->total;
        ram.used = first->used;
        ram.swapUsed = first->swapUsed;
        ram.pressure = first->pressure;
        // Reclaimable is a tenth of the second reading's total, e.g. 16 GiB total gives about 1.6
        // GiB.
        ram.reclaimable = second->total / 10;
        // The purge date and skipped flag are carried over from the stored scan, since this scan
        // does not purge.
        if (previousData) {
            ram.lastPurgeDate = previousData->ramLoad.lastPurgeDate;
            ram.wasSkipped = previousData->ramLoad.wasSkipped;
        }
        report.ramLoad = ram;
        Log::log(kScanArea, QStringLiteral("Memory Usage: ") + memoryText(*first));
        Log::log(kScanArea, QStringLiteral("Reclaimable : %1").arg(ram.reclaimable));
    }
    // Marked done even when a reading failed; report.ramLoad then stays empty and finishScan uses
    // RAMReport::empty().
    setStepProgress(PerformanceSubStepId::ram, 1.0);
}

QCoro::Task<> PerformanceService::scanCPU(PerformanceScanReport& report, CancellationToken token)
{
    CPUOptimizingService& cpu = *m_collaborators.cpuService;
    // The first reading opens the measuring window; the second closes it. A
    // cancel ends the window and the sampling at once: a cancelled scan that
    // sampled on for seconds would still be writing the progress of the scan
    // started after it.
    (void)cpu.currentCPULoad();
    auto window = cancellablePause(token, m_timing.cpuLoadWindow);
    co_await window;
    token.throwIfCancelled();
    // Marks the load window done: the CPU step jumps to 0.3 before heavy-process sampling begins.
    reportCPULoadProgress(100);
    const std::optional<CPULoad> load = cpu.currentCPULoad();
    if (load) {
        // Sampling fills the remaining 70% of the CPU step, e.g. 50% gives 0.3 + 0.35 = 0.65,
        // which is 0.325 of the total.
        std::function<void(int)> onProgress = [this](int percent) {
            Log::log(kScanArea, QStringLiteral("High CPU Consuming Processes Progress: %1%").arg(percent));
            setStepProgress(PerformanceSubStepId::cpu, 0.3 + 0.7 * std::clamp(percent / 100.0, 0.0, 1.0));
        };
        auto sampling = cpu.highCPUConsumingProcesses(m_timing.heavyProcessSampling, kHeavyProcessThreshold,
                                                      onProgress, token);
        const std::vector<ProcessCPUInfo> heavy = co_await sampling;
        Log::log(kScanArea, QStringLiteral("Detected Heavy Processes: %1").arg(heavy.size()));
        // The first operand is widened to uint64_t so the tick sum is done in 64 bits; e.g. user
        // 200, system 100, idle 700, nice 0 gives 1000.
        const double total = static_cast<double>(uint64_t(load->user) + load->system + load->idle + load->nice);
        ::CPUReport figures;
        figures.user = load->user / total;
        figures.system = load->system / total;
        figures.idle = load->idle / total;
        figures.nice = load->nice / total;
        // With those ticks, user is 0.2, system 0.1, idle 0.7 and used (user + system + nice) is
        // 0.3.
        figures.used = (static_cast<double>(load->user) + load->system + load->nice) / total;
        figures.heavyProcessCount = static_cast<int64_t>(heavy.size());
        figures.heavyCPUProcesses = heavy;
        report.CPUReport = figures;
    }
    setStepProgress(PerformanceSubStepId::cpu, 1.0);
}

void PerformanceService::scanBattery(PerformanceScanReport& report)
{
    // The battery report stays empty when no readings come back; the step is still marked done.
    if (const auto readings = m_collaborators.batteryService->getBatteryInfo())
        report.batteryHealth = BatteryHealthReport::fromReadings(*readings);
    setStepProgress(PerformanceSubStepId::battery, 1.0);
}

PerformanceService::Outcome PerformanceService::finishScan(const PerformanceScanReport& report,
                                                           const std::optional<PerformanceScanData>& previousData)
{
    // Every step is forced to 1.0 and the total set to exactly 1.0, so the scan ends at full
    // progress even if a step skipped its final update.
    for (const auto& [step, weight] : kSubSteps)
        m_stepProgresses[step] = 1.0;
    updateTotalProgress();
    m_totalProgress.set(1.0);

    PerformanceScanData data;
    data.startupItems = report.startupItems;
    // Missing sections take defaults in the scan data, but the payload below keeps the optionals,
    // so a fix sees which readings are absent.
    data.CPUReport = report.CPUReport.value_or(PerformanceScanData::empty().CPUReport);
    data.ramLoad = report.ramLoad.value_or(RAMReport::empty());
    data.diskHealth = report.diskHealth.value_or(DiskHealthReport{0, "SMARTStatus__empty"});
    data.batteryHealth = report.batteryHealth;

    PerformanceFixPayload payload;
    payload.startupEntries = report.startupItems;
    payload.CPUReport = report.CPUReport;
    payload.diskHealthReport = report.diskHealth;
    payload.batteryHealthReport = report.batteryHealth;

    // The logged purge date is the previous scan's; this scan never sets one.
    const std::optional<Date> lastPurge = previousData ? previousData->ramLoad.lastPurgeDate : std::nullopt;
    Log::completed(kScanArea, DashboardOperationType::scan,
                   DumpFields{
                       {QStringLiteral("🗓️ Last RAM Purge"), lastPurge ? dateText(*lastPurge) : QStringLiteral("none")},
                       {QStringLiteral("🚀 Startup Items"), qlonglong(report.startupItems.size())},
                       {QStringLiteral("💽 Disk Status"),
                        report.diskHealth ? QString::fromStdString(report.diskHealth->SMARTStatus) : QStringLiteral("Unknown")},
                       {QStringLiteral("🧠 RAM Total"),
                        report.ramLoad ? formatUnsignedByteCount(report.ramLoad->total, ByteCountStyle::memory)
                                       : QStringLiteral("–")},
                       {QStringLiteral("🔥 CPU Used"),
                        QString::fromStdString(shortestDecimalText(report.CPUReport ? report.CPUReport->used : 0.0))
                            + QLatin1Char('%')},
                       {QStringLiteral("🔋 Battery Status"),
                        report.batteryHealth ? QString::fromStdString(report.batteryHealth->overallStatus)
                                             : QStringLiteral("Unknown")},
                   });
    // The scan always reports the performance step as completed, whichever readings failed.
    StepResult result{DashboardMainStep::performance, StepState::completed, ScanStepData(data)};
    return Outcome{std::move(result), std::move(payload)};
}

void PerformanceService::cancelScan()
{
    // Cancels through the handle; the running scan then throws CancellationError at its next token
    // check or pause.
    m_scanTask.cancel();
    Log::cancelled(kScanArea, DashboardOperationType::scan, QStringLiteral("User tapped cancel"));
}

void PerformanceService::cancelFix()
{
    m_fixTask.cancel();
    Log::cancelled(ServiceArea::performanceFix, DashboardOperationType::fix, QStringLiteral("User tapped cancel"));
}

QCoro::Task<> PerformanceService::pauseIgnoringCancellation(std::chrono::milliseconds duration)
{
    // A token no one cancels: these pauses always run their full length.
    const CancellationToken neverCancelled;
    auto pause = cancellablePause(neverCancelled, duration);
    co_await pause;
}
