/*
 * Builds and owns the Dashboard section's objects. The storage facade and the home view model are
 * made once, in the constructor. The shared view model, with the area services the factory builds
 * for it, comes from m_factory and is rebuilt on each reset(). Its shared_ptr deleter defers
 * destruction to the event loop, so handles taken before a reset stay usable. Each instance query
 * reads the current status and results and hands them to a static twin that decides.
 */
#include "screens/dashboard/DashboardViewModel.h"

#include "cleanup/CleanupService.h"
#include "engine/storage/DashboardStorageService.h"
#include "performance/PerformanceService.h"
#include "performance/RAMOptimizingService.h"
#include "security/area/SecurityService.h"
#include "shared/model/PerformanceScanData.h"
#include "shared/model/Uuid.h"
#include "shared/permissions/AccessPermissionsManager.h"

#include <QCoreApplication>

namespace {

// This is the default factory. Cleanup and Performance services are built new on every call, so
// each reset gets fresh ones. The RAM optimizer, analytics and time provider come from the context
// unchanged.
std::unique_ptr<DashboardSharedViewModel> makeApplicationSharedViewModel(
    const SharedServices& context, const std::shared_ptr<DashboardStorageService>& storage)
{
    auto cleanup = std::make_shared<CleanupService>(context.fileSystemService, context.fileAccessPermissionsService);
    auto performance = std::make_shared<PerformanceService>(storage, context.ramOptimizingService);
    auto security = SecurityService::make(context.malwareScannerService);
    return std::make_unique<DashboardSharedViewModel>(storage, std::move(cleanup), std::move(performance),
                                                      std::move(security), context.analyticsManager,
                                                      context.timeProvider, context.ramOptimizingService);
}

// Looks up text in the "DashboardViewModel" translation context; the context string must match the
// one the translations were extracted under.
QString message(const char* text)
{
    return QCoreApplication::translate("DashboardViewModel", text);
}

} // namespace

DashboardViewModel::DashboardViewModel(SharedServices context, QObject* parent)
    : DashboardViewModel(std::move(context), makeApplicationSharedViewModel, parent)
{
}

// Declaration order puts m_storageService before the body runs, so makeSharedViewModel can hand it
// to the factory.
DashboardViewModel::DashboardViewModel(SharedServices context, SharedViewModelFactory factory, QObject* parent)
    : QObject(parent)
    , m_context(std::move(context))
    , m_factory(std::move(factory))
    , m_storageService(DashboardStorageService::makeDefault())
{
    // The first shared view model gets no scan session id here; only reset() assigns one.
    m_sharedViewModel = makeSharedViewModel();
    auto accessManager = std::make_shared<AccessPermissionsManager>(m_context.fileAccessPermissionsService);
    m_homeViewModel = std::make_unique<DashboardHomeViewModel>(m_storageService, std::move(accessManager));
}

DashboardViewModel::~DashboardViewModel() = default;

std::shared_ptr<DashboardSharedViewModel> DashboardViewModel::makeSharedViewModel()
{
    // Released from the event loop once the last holder lets go: the views
    // bound to it hear of its successor first, and a task that still holds
    // it (one awaiting its scan's start) finds it whole when it resumes.
    return std::shared_ptr<DashboardSharedViewModel>(m_factory(m_context, m_storageService).release(),
                                                     [](DashboardSharedViewModel* old) { old->deleteLater(); });
}

void DashboardViewModel::reset()
{
    if (const std::shared_ptr<DashboardSharedViewModel> previous = m_sharedViewModel) {
        // Requested, not awaited: the engines stop at their next cancellation
        // point, and a run winding down no longer reaches its coordinator.
        previous->scanEngine().cancelScan();
        previous->fixEngine().cancelFix();
    }
    // Assigning drops this object's reference to the old model. Its deleter queues deleteLater
    // only once every handle taken from sharedViewModelHandle() is also released.
    m_sharedViewModel = makeSharedViewModel();
    // The session id is set before the signal, so views that rebind already see it.
    m_sharedViewModel->setScanSessionId(Uuid::random());
    emit sharedViewModelChanged();
}

bool DashboardViewModel::hasDiscardableResults() const
{
    return hasDiscardableResults(m_sharedViewModel->scanStatus(), !m_sharedViewModel->scanResults().empty());
}

// Running work is never discardable: while scanning or fixing the answer is false even with
// results. In any other status it is just whether results exist.
bool DashboardViewModel::hasDiscardableResults(ActionStatus status, bool hasResults)
{
    if (status == ActionStatus::scanning || status == ActionStatus::fixing)
        return false;
    return hasResults;
}

std::optional<QString> DashboardViewModel::leaveConfirmationMessage(bool fromHome) const
{
    return leaveConfirmationMessage(fromHome, m_sharedViewModel->scanStatus(), !m_sharedViewModel->scanResults().empty());
}

// From home, only present results ask, whatever the status. Elsewhere, running work always asks,
// and completed scans or fixes ask only when they left results. Idle, failed and cancelled states
// let the user go. For example, (false, scanCompleted, false) gives none and (false, fixing,
// false) asks.
std::optional<QString> DashboardViewModel::leaveConfirmationMessage(bool fromHome, ActionStatus status, bool hasResults)
{
    if (fromHome) {
        if (hasResults)
            return message("Scan results are ready. Leaving Dashboard Home will discard them. Continue?");
        return std::nullopt;
    }
    switch (status) {
    case ActionStatus::scanning:
        return message("A Dashboard scan is in progress. Leave this section?");
    case ActionStatus::scanCompleted:
        if (hasResults)
            return message("Scan results are ready. Leaving Dashboard will discard them. Continue?");
        return std::nullopt;
    case ActionStatus::fixing:
        return message("An optimization is in progress. Leave this section?");
    case ActionStatus::fixCompleted:
        if (hasResults)
            return message("Optimization results are ready. Leaving Dashboard will discard them. Continue?");
        return std::nullopt;
    case ActionStatus::idle:
    case ActionStatus::scanFailed:
    case ActionStatus::scanCanceled:
    case ActionStatus::fixFailed:
    case ActionStatus::fixCanceled:
        break;
    }
    // Reached only for a status value outside the enumerators.
    return std::nullopt;
}

void DashboardViewModel::syncPerformanceResult(const std::optional<PerformanceScanData>& performanceScanData)
{
    // An empty optional changes nothing; otherwise the figures are stored as a completed
    // performance result.
    if (!performanceScanData)
        return;
    m_sharedViewModel->storeStepResult(
        StepResult{DashboardMainStep::performance, StepState::completed, ScanStepData(*performanceScanData)});
}
