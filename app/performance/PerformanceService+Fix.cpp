/*
 * Runs the performance step's fix: it resets progress, purges memory in automatic mode, rereads
 * memory usage and returns the scan's data with a fresh RAM report. The public fix() wraps
 * performFix() between m_fixTask's begin() and finish(), and logs a cancellation or a failure
 * before throwing it on. performFix() chooses the manual or automatic branch.
 * performAutoRAMOptimization() either purges, mapping the optimiser's progress into 5–95 %, or,
 * when no purge is allowed, ramps progress in timed steps up to 95 %.
 */
#include "performance/PerformanceService.h"

#include "engine/logging/DashboardLogger.h"
#include "shared/async/CancellationError.h"
#include "shared/formatting/Formatting.h"

#include <cmath>
#include <stdexcept>

namespace {

using Log = DashboardLogger::ServiceLogger;
constexpr ServiceArea kFixArea = ServiceArea::performanceFix;
// With the first pause, 17 steps of 5 % take progress from 5 % through 90 %, 18 pauses in all,
// before the final 95 %.
constexpr int kSkipRampSteps = 17;

// Copies each usage figure and sets reclaimable to 0; the caller fills in the purge date, the
// freed bytes and the skip flag.
RAMReport freshMemoryReport(const MemoryUsage& usage)
{
    RAMReport report;
    report.free = usage.free;
    report.active = usage.active;
    report.inactive = usage.inactive;
    report.wired = usage.wired;
    report.compressed = usage.compressed;
    report.total = usage.total;
    report.used = usage.used;
    report.swapUsed = usage.swapUsed;
    report.pressure = usage.pressure;
    report.reclaimable = 0;
    return report;
}

QString modeName(GrandScanFixMode mode)
{
    return mode == GrandScanFixMode::automatic ? QStringLiteral("auto") : QStringLiteral("manual");
}

} // namespace

// Without a scan result, the fix starts from PerformanceScanData::empty() (see baseScanData).
QCoro::Task<PerformanceService::Outcome> PerformanceService::fix(PerformanceFixPayload payload, GrandScanFixMode mode)
{
    auto fixing = fix(std::move(payload), mode, std::nullopt);
    co_return co_await fixing;
}

QCoro::Task<PerformanceService::Outcome> PerformanceService::fix(PerformanceFixPayload payload, GrandScanFixMode mode,
                                                                std::optional<StepResult> scanResult)
{
    const CancellationToken token = m_fixTask.begin();
    // If the service is destroyed while the coroutine is suspended, the catch blocks touch neither
    // m_fixTask nor the log and only throw on.
    const std::weak_ptr<PerformanceService> self = weak_from_this();
    try {
        auto fixing = performFix(token, std::move(payload), mode, std::move(scanResult));
        Outcome outcome = co_await fixing;
        m_fixTask.finish(token);
        co_return outcome;
    } catch (const CancellationError&) {
        if (!self.expired()) {
            m_fixTask.finish(token);
            Log::cancelled(kFixArea, DashboardOperationType::fix, QStringLiteral("Task.cancel() caught in service"));
        }
        throw CancellationError();
    } catch (const std::exception& error) {
        if (!self.expired()) {
            m_fixTask.finish(token);
            Log::failed(kFixArea, DashboardOperationType::fix, error);
        }
        throw;
    }
}

// Reuses a scan result's performance data when it carries some, so the fix replaces only ramLoad;
// otherwise the data starts empty.
PerformanceScanData PerformanceService::baseScanData(const std::optional<StepResult>& scanResult)
{
    if (scanResult) {
        if (const PerformanceScanData* data = scanResult->data.performance())
            return *data;
    }
    return PerformanceScanData::empty();
}

QCoro::Task<PerformanceService::Outcome> PerformanceService::performFix(CancellationToken token,
                                                                        PerformanceFixPayload payload,
                                                                        GrandScanFixMode mode,
                                                                        std::optional<StepResult> scanResult)
{
    Log::started(kFixArea, DashboardOperationType::fix);
    // Progress is reset before the cancellation check, so even a fix cancelled here leaves
    // progress at 0.
    m_stepProgresses.clear();
    m_totalProgress.set(0.0);
    // The only cancellation point: once memory is being freed, the fix ends normally.
    token.throwIfCancelled();
    Log::log(kFixArea, QStringLiteral("📦 Starting Fix | Mode: ") + modeName(mode));

    PerformanceScanData data = baseScanData(scanResult);
    // base refers into data, and its lastPurgeDate is read before data.ramLoad is overwritten
    // below.
    const RAMReport& base = data.ramLoad;
    RAMReport memory = base;
    bool purged = false;
    // Manual mode frees nothing: it moves progress to 95 % then 98 %, and marks the refreshed
    // report as skipped with the earlier purge date.
    if (mode == GrandScanFixMode::manual) {
        Log::log(kFixArea, QStringLiteral("🛠 Manual fix not implemented yet"));
        m_totalProgress.set(0.95);
        m_totalProgress.set(0.98);
        Log::log(kFixArea, QStringLiteral("📊 [PerformanceFix] Updating data at 98%"));
        // When memory usage cannot be read, the scan's report stays unchanged; the automatic
        // branch behaves the same way.
        if (const auto usage = m_collaborators.ramService->getMemoryUsage()) {
            memory = freshMemoryReport(*usage);
            memory.lastPurgeDate = base.lastPurgeDate;
            memory.wasSkipped = true;
        }
    } else {
        auto optimization = performAutoRAMOptimization();
        const auto [freed, didPurge] = co_await optimization;
        purged = didPurge;
        m_totalProgress.set(0.98);
        Log::log(kFixArea, QStringLiteral("📊 [PerformanceFix] Updating data at 98%"));
        if (const auto usage = m_collaborators.ramService->getMemoryUsage()) {
            memory = freshMemoryReport(*usage);
            memory.freed = freed;
            // Only a purge that ran sets a new date; a skip keeps the earlier one.
            memory.lastPurgeDate = purged ? std::optional(Date::now()) : base.lastPurgeDate;
            memory.wasSkipped = !purged;
        }
    }
    data.ramLoad = memory;
    m_totalProgress.set(1.0);
    Log::log(kFixArea, QStringLiteral("📊 [PerformanceFix] Completed at 100%"));

    // A fix that returns is completed; every failure leaves by exception instead.
    StepResult result{DashboardMainStep::performance, StepState::completed, ScanStepData(data)};
    Log::completed(kFixArea, DashboardOperationType::fix,
                   DumpFields{{QStringLiteral("💾 Fix Completed"), QStringLiteral("Yes")},
                              {QStringLiteral("🧠 RAM Fixed"), purged ? QStringLiteral("Yes") : QStringLiteral("No (skipped)")}});
    co_return Outcome{std::move(result), std::move(payload)};
}

QCoro::Task<std::pair<std::optional<uint64_t>, bool>> PerformanceService::performAutoRAMOptimization()
{
    Log::log(kFixArea, QStringLiteral("🛠 Performing AUTO fix"));
    RAMOptimizingService& ram = *m_collaborators.ramService;
    if (ram.canPurge()) {
        m_totalProgress.set(0.05);
        Log::log(kFixArea, QStringLiteral("📊 [PerformanceFix] Starting RAM allocation from 5%"));
        // Example: the optimiser's 50 % maps to 0.5 × 0.9 + 0.05 = 0.50, and its 100 % maps to
        // 0.95. WithLaterValuesOnly keeps the value held at subscription from being delivered.
        Subscription progress = ram.allocationProgressPublisher().subscribe(
            [this, &ram](int percent) {
                // The optimiser's return to 0 after its run is no progress of ours.
                if (ram.isAllocatingPurgeableMemory())
                    m_totalProgress.set(percent / 100.0 * 0.9 + 0.05);
            },
            PublishedStart::WithLaterValuesOnly);
        auto purge = ram.purge(RAMOptimizingService::kAutomaticPurgeBytes);
        const RAMOptimizingService::PurgeOutcome outcome = co_await purge;
        // Cancelling the subscription before setting 95 % keeps a late optimiser value from moving
        // progress afterwards.
        progress.cancel();
        m_totalProgress.set(0.95);
        using Kind = RAMOptimizingService::PurgeOutcome::Kind;
        // The memory the fix was to free is still taken.
        if (outcome.kind == Kind::allocationFailed)
            throw std::runtime_error("The memory to purge could not be reserved.");
        // Nothing was written and no date set: a skip, which leaves the next fix free to purge.
        if (outcome.kind == Kind::notRun) {
            Log::log(kFixArea, QStringLiteral("⏭️ Skipping RAM optimization: the purge did not run"));
            // No freed figure and no purge, so the caller keeps the earlier purge date and marks
            // the report skipped.
            co_return std::pair<std::optional<uint64_t>, bool>{std::nullopt, false};
        }
        const uint64_t freed = outcome.reclaimed;
        Log::completed(kFixArea, DashboardOperationType::fix,
                       DumpFields{{QStringLiteral("🧠 RAM"), QStringLiteral("Auto optimization triggered")},
                                  {QStringLiteral("🧹 Freed"), formatUnsignedByteCount(freed, ByteCountStyle::memory)}});
        co_return std::pair<std::optional<uint64_t>, bool>{freed, true};
    }

    // Reached when canPurge() is false: progress climbs on a timer so the step still visibly
    // advances.
    Log::log(kFixArea, QStringLiteral("⏭️ Skipping RAM optimization: recent purge - gradually increasing progress"));
    m_totalProgress.set(0.05);
    Log::log(kFixArea, QStringLiteral("📊 [PerformanceFix] Skip progress: 5%"));
    auto firstPause = pauseIgnoringCancellation(m_timing.skipRampStep);
    co_await firstPause;
    for (int step = 1; step <= kSkipRampSteps; ++step) {
        // Computes step × 0.05 + 0.05: step 1 gives 0.10 and step 17 gives 0.90. The log shows the
        // value times 100, truncated to a whole number.
        const double value = std::fma(static_cast<double>(step), 0.05, 0.05);
        m_totalProgress.set(value);
        Log::log(kFixArea, QStringLiteral("📊 [PerformanceFix] Skip progress: %1%").arg(static_cast<int>(value * 100)));
        auto pause = pauseIgnoringCancellation(m_timing.skipRampStep);
        co_await pause;
    }
    m_totalProgress.set(0.95);
    Log::log(kFixArea, QStringLiteral("📊 [PerformanceFix] Skip completed at 95%"));
    co_return std::pair<std::optional<uint64_t>, bool>{std::nullopt, false};
}
