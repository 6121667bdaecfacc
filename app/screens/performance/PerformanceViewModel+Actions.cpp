/*
 * Handles the user's actions on the Performance pages: quitting a heavy process, removing a login
 * item, switching a launch agent's run-at-load, and starting a memory purge. Each edit calls the
 * service first and changes m_performanceScanData only afterwards, and every change to the stored
 * scan is followed by scanDataEdited. The row-based entry points check the row against the current
 * list, copy the item out and delegate to the item-based methods.
 */
#include "screens/performance/PerformanceViewModel.h"

#include "engine/logging/DashboardLogger.h"
#include "performance/RAMOptimizingService.h"
#include "shared/async/DetachedTask.h"

#include <algorithm>

void PerformanceViewModel::quitProcess(const ProcessCPUInfo& process)
{
    sendClick(QStringLiteral("QuitProcess"));
    const ProcessQuitter::Outcome outcome = m_services.processQuitter.quit(process);
    if (outcome == ProcessQuitter::Outcome::signalled)
        m_logger.info(QStringLiteral("Terminated process with PID: %1").arg(process.pid));
    else
        m_logger.error(QStringLiteral("Failed to terminate process with PID: %1").arg(process.pid));
    // A refused signal is no success: the process still runs, so its row stays.
    if (!m_performanceScanData || !ProcessQuitter::leavesTheList(outcome))
        return;
    ::CPUReport& report = m_performanceScanData->CPUReport;
    std::erase_if(report.heavyCPUProcesses, [&](const ProcessCPUInfo& listed) { return listed.pid == process.pid; });
    // The count is recomputed from the list after the erase, so the card title and
    // openCPUOptimizer see the same number the list shows.
    report.heavyProcessCount = static_cast<std::int64_t>(report.heavyCPUProcesses.size());
    scanDataEdited();
}

bool PerformanceViewModel::removeStartupItem(const LoginItem& item)
{
    sendClick(QStringLiteral("RemoveStartupItem"));
    // A missing service or a failed removal leaves the scan data untouched and returns false; on
    // success every entry whose login item has the same URL is dropped.
    if (!m_services.startupManagementService || !m_services.startupManagementService->removeFromSessionStart(item))
        return false;
    if (m_performanceScanData) {
        std::erase_if(m_performanceScanData->startupItems, [&](const StartupEntry& entry) {
            return entry.loginItem && entry.loginItem->url == item.url;
        });
        scanDataEdited();
    }
    return true;
}

void PerformanceViewModel::setLaunchAtLoad(bool runAtLoad, const LaunchAgent& agent)
{
    if (!m_performanceScanData)
        return;
    auto& entries = m_performanceScanData->startupItems;
    const auto entry = std::find_if(entries.begin(), entries.end(), [&](const StartupEntry& candidate) {
        return candidate.launchAgent && candidate.launchAgent->url == agent.url;
    });
    if (entry == entries.end())
        return;
    const std::size_t index = std::size_t(entry - entries.begin());
    // The service call comes first; if it throws, the stored value below is never changed, and
    // setLaunchAtLoadAt relies on that to show the old value again.
    if (m_services.startupManagementService)
        m_services.startupManagementService->setRunAtLoad(runAtLoad, agent);
    if (entries[index].launchAgent)
        entries[index].launchAgent->runAtLoad = runAtLoad;
    scanDataEdited();
}

void PerformanceViewModel::optimizeRAM()
{
    sendClick(QStringLiteral("OptimizeMemory"));
    const auto ram = m_services.ramOptimizingService;
    // One purge at a time: a second press before the first has finished
    // changes nothing (the optimiser would refuse it anyway, but the reset
    // below would wipe the running purge's progress).
    if (!ram || m_isPurging || ram->isAllocatingPurgeableMemory())
        return;
    // Scan state and both progress values are reset before publishing, so the card leaves any scan
    // display and shows the purge starting from zero.
    m_isScanning = false;
    m_performanceScanProgress = 0;
    m_RAMallocationProgress = 0;
    m_purgedMemory.reset();
    m_isPurging = true;
    publish();
    QPointer<PerformanceViewModel> self(this);
    startDetached([ram, self]() -> QCoro::Task<void> {
        // The optimiser bounds the amount by the memory that must stay
        // available and by its configured upper bound.
        auto purge = ram->purgeMemory(kManualPurgeBytes);
        co_await purge;
        // Only m_isPurging is cleared after the purge; self guards against the view model having
        // been destroyed while the purge ran.
        if (self) {
            self->m_isPurging = false;
            self->publish();
        }
    });
}

void PerformanceViewModel::quitProcessAt(int row)
{
    const auto& processes = m_heavyProcesses->processes();
    if (row < 0 || std::size_t(row) >= processes.size())
        return;
    // A copy, so that quitProcess holds no reference into the list model's rows while it edits the
    // scan data.
    const ProcessCPUInfo process = processes[std::size_t(row)];
    quitProcess(process);
}

bool PerformanceViewModel::removeLoginItemAt(int row)
{
    const auto items = loginItems();
    if (!items || row < 0 || std::size_t(row) >= items->size())
        return false;
    const LoginItem item = (*items)[std::size_t(row)];
    return removeStartupItem(item);
}

void PerformanceViewModel::setLaunchAtLoadAt(int row, bool runAtLoad)
{
    const auto agents = launchAgents();
    if (!agents || row < 0 || std::size_t(row) >= agents->size())
        return;
    const LaunchAgent agent = (*agents)[std::size_t(row)];
    // showPending shows the requested value at once; settle below replaces it with whatever the
    // scan data holds after the attempt.
    m_launchAgentRows->showPending(row, runAtLoad);
    try {
        setLaunchAtLoad(runAtLoad, agent);
    } catch (const std::exception&) {
        DashboardLogger::viewModel().error(QStringLiteral("Failed to set launch at load for ")
                                           + QString::fromStdString(agent.url.absoluteString()));
    }
    // The switch shows what is stored now: the new value, or the old one after a failure.
    const auto stored = launchAgents();
    m_launchAgentRows->settle(row, stored && std::size_t(row) < stored->size() ? (*stored)[std::size_t(row)].runAtLoad
                                                                               : agent.runAtLoad);
}
