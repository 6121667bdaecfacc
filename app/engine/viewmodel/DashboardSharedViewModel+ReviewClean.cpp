#include "engine/viewmodel/DashboardSharedViewModel.h"

#include "engine/logging/DashboardLogger.h"

#include <QPointer>
#include <QScopedValueRollback>

ActionStatus DashboardSharedViewModel::statusAfterReviewClean(ActionStatus before, ActionStatus ended,
                                                              bool fixableRemains)
{
    if (ended != ActionStatus::fixCompleted)
        return ended;
    const bool offeredFixAll = before == ActionStatus::scanCompleted || before == ActionStatus::fixFailed
                               || before == ActionStatus::fixCanceled;
    if (!offeredFixAll)
        return ended;
    return fixableRemains ? ActionStatus::scanCompleted : ActionStatus::fixCompleted;
}

bool DashboardSharedViewModel::otherAreasFixable() const
{
    for (const StepResult& result : scanResults()) {
        if (result.state != StepState::completed)
            continue;
        if (const SecurityScanData* security = result.data.security()) {
            if (security->detectedThreats > security->quarantined)
                return true;
        }
        // The fix frees memory and records what it freed; until then there
        // is memory to free.
        if (const PerformanceScanData* performance = result.data.performance()) {
            if (!performance->ramLoad.freed)
                return true;
        }
    }
    return false;
}

QCoro::Task<void> DashboardSharedViewModel::settleReviewClean(ActionStatus before)
{
    // The clean has just kept what remains of the findings; read them back
    // so that the page judges the findings as they are now.
    const QPointer<DashboardSharedViewModel> self(this);
    const std::shared_ptr<DashboardStorageService> storage = m_storageService;
    auto loading = storage->loadCleanupFixPayload();
    const std::optional<CleanupFixPayload> payload = co_await loading;
    if (!self || scanStatus() != ActionStatus::fixing)
        co_return;
    const bool junkRemains = payload ? !payload->junk.empty() : !junkGroups().empty();
    const ActionStatus status = statusAfterReviewClean(before, ActionStatus::fixCompleted, junkRemains || otherAreasFixable());
    DashboardLogger::viewModel().info(QStringLiteral("🧹 Review clean ended: ") + statusName(status));
    if (status != ActionStatus::scanCompleted) {
        m_flow.setStatus(status);
        co_return;
    }
    // "scanCompleted" here says what the page offers again, not that a scan
    // finished: the analytics hear that the clean finished.
    trackFixNow(QStringLiteral("Finished"));
    setScanStatusUntracked(status);
}

void DashboardSharedViewModel::setScanStatusUntracked(ActionStatus status)
{
    const QScopedValueRollback untracked(m_tracksStatusChanges, false);
    m_flow.setStatus(status);
}
