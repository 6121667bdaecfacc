/*
 * Turns the dashboard's status changes into analytics events. Each new status maps to at most one
 * MainScan or FixNow event, built by a shared helper that stamps the type, the status and the
 * launch kind and lets a callback fill in the rest. A finished scan's event carries figures from
 * the performance and cleanup results and the seconds since the scan started. Failed scans and
 * fixes also send an error event.
 */
#include "engine/viewmodel/DashboardSharedViewModel.h"

#include <cmath>

namespace {

const QString mainScan = QStringLiteral("MainScan");
const QString fixNow = QStringLiteral("FixNow");

// Only the first result of the area counts: when that one lacks the wanted data, the answer is
// null and later results of the same area are not tried.
template<typename Predicate>
const StepResult* firstResult(const std::vector<StepResult>& results, DashboardMainStep area, Predicate usable)
{
    for (const StepResult& result : results) {
        if (result.stepId == area)
            return usable(result) ? &result : nullptr;
    }
    return nullptr;
}

} // namespace

void DashboardSharedViewModel::handleStatusChange(ActionStatus previous)
{
    const ActionStatus status = scanStatus();
    // A status reported again unchanged sends nothing, so events are not doubled.
    if (status == previous)
        return;
    // The fix statuses all reuse trackFixNow with a status text. Failure also sends an error
    // event, and idle sends nothing.
    switch (status) {
    case ActionStatus::idle: break;
    case ActionStatus::scanning: trackMainScanStarted(); break;
    case ActionStatus::scanCompleted: trackMainScanFinished(); break;
    case ActionStatus::scanFailed: trackMainScanFailed(); break;
    case ActionStatus::scanCanceled: trackMainScanInterrupted(); break;
    case ActionStatus::fixing: trackFixNow(QStringLiteral("Started")); break;
    case ActionStatus::fixCompleted: trackFixNow(QStringLiteral("Finished")); break;
    case ActionStatus::fixFailed: trackFixNowFailed(); break;
    case ActionStatus::fixCanceled: trackFixNow(QStringLiteral("Interrupted")); break;
    }
}

void DashboardSharedViewModel::sendEvent(const QString& type, const QString& status,
                                         const std::function<void(AnalyticsEventInfo&)>& fill)
{
    // With no sender, no event is built, and no fill callback runs.
    if (!m_analyticsManager)
        return;
    AnalyticsEventInfo event(type, status, m_analyticsManager->launchKind());
    if (fill)
        fill(event);
    m_analyticsManager->send(event.dictionary());
}

void DashboardSharedViewModel::trackButtonClick(const QString& button, const QString& page)
{
    sendEvent(QStringLiteral("ClickButton"), QStringLiteral("Success"), [&](AnalyticsEventInfo& event) {
        event.button = button;
        event.page = page;
    });
}

std::optional<std::int64_t> DashboardSharedViewModel::scanDurationSeconds() const
{
    if (!m_scanStartDate || !m_timeProvider)
        return std::nullopt;
    const double seconds = m_timeProvider->now().secondsSince(*m_scanStartDate);
    // Casting an infinite or NaN value to an integer is undefined, so such a difference gives no
    // duration.
    if (!std::isfinite(seconds))
        return std::nullopt;
    // The fraction is cut toward zero, so 59.9 seconds reports 59.
    return static_cast<std::int64_t>(std::trunc(seconds));
}

void DashboardSharedViewModel::trackMainScanStarted()
{
    // Without a clock, the start date keeps whatever value it had before, which may be the start
    // of an earlier scan.
    if (m_timeProvider)
        m_scanStartDate = m_timeProvider->now();
    sendEvent(mainScan, QStringLiteral("Started"));
}

void DashboardSharedViewModel::trackMainScanFinished()
{
    const std::optional<std::int64_t> duration = scanDurationSeconds();
    const StepResult* performanceResult = firstResult(scanResults(), DashboardMainStep::performance,
                                                      [](const StepResult& r) { return r.data.performance() != nullptr; });
    const StepResult* cleanupResult = firstResult(scanResults(), DashboardMainStep::cleanup,
                                                  [](const StepResult& r) { return r.data.cleanup() != nullptr; });

    sendEvent(mainScan, QStringLiteral("Finished"), [&](AnalyticsEventInfo& event) {
        if (performanceResult) {
            const PerformanceScanData& data = *performanceResult->data.performance();
            event.diskHealthStatus = diskHealthStatusCode(QString::fromStdString(data.diskHealth.SMARTStatus));
            if (data.batteryHealth)
                event.batteryHealthStatus = data.batteryHealth->overallHealthPercent;
            // Shifting by 20 gives whole mebibytes, rounded down: 1,572,864 bytes (1.5 MiB)
            // reports 1.
            event.ramReclaimable = static_cast<std::int64_t>(data.ramLoad.reclaimable >> 20);
            event.startupItemsFound = static_cast<std::int64_t>(data.startupItems.size());
            QStringList startupNames;
            for (const StartupEntry& entry : data.startupItems)
                startupNames << QString::fromStdString(entry.name);
            event.startupItemsNames = startupNames;
            event.cpuHeavyAppsCount = data.CPUReport.heavyProcessCount;
            QStringList heavyNames;
            for (const ProcessCPUInfo& process : data.CPUReport.heavyCPUProcesses)
                heavyNames << QString::fromStdString(process.name);
            event.cpuHeavyAppsNames = heavyNames;
        }
        if (cleanupResult) {
            const CleanupScanData& data = *cleanupResult->data.cleanup();
            event.duplicatesFound = data.duplicateGroups;
            event.junkFilesFoundCount = data.junkFilesCount;
            // Shifting by 30 gives whole gibibytes, so less than 1 GiB of junk reports 0.
            event.junkFilesFoundGB = static_cast<std::int64_t>(data.junkBytes >> 30);
        }
        event.duration = duration;
    });
}

void DashboardSharedViewModel::trackMainScanFailed()
{
    const auto duration = scanDurationSeconds();
    sendEvent(mainScan, QStringLiteral("Failed"), [&](AnalyticsEventInfo& event) { event.duration = duration; });
    if (m_analyticsManager)
        m_analyticsManager->trackError(QStringLiteral("Scan"), std::nullopt, std::nullopt, mainScan);
}

void DashboardSharedViewModel::trackMainScanInterrupted()
{
    const auto duration = scanDurationSeconds();
    sendEvent(mainScan, QStringLiteral("Interrupted"), [&](AnalyticsEventInfo& event) { event.duration = duration; });
}

void DashboardSharedViewModel::trackFixNow(const QString& status)
{
    sendEvent(fixNow, status);
}

void DashboardSharedViewModel::trackFixNowFailed()
{
    sendEvent(fixNow, QStringLiteral("Failed"));
    if (m_analyticsManager)
        m_analyticsManager->trackError(QStringLiteral("Fix"), std::nullopt, std::nullopt, fixNow);
}

// Compares case-insensitively: "Verified" gives 0, "FAILED" gives 1, and anything else, an empty
// status included, gives -1.
int DashboardSharedViewModel::diskHealthStatusCode(const QString& smartStatus)
{
    const QString text = smartStatus.toLower();
    if (text == QLatin1String("verified") || text == QLatin1String("ok") || text == QLatin1String("healthy"))
        return 0;
    if (text == QLatin1String("failing") || text == QLatin1String("failed"))
        return 1;
    return -1;
}
