#include "screens/dashboard/DashboardViewModel.h"

#include "cleanup/CleanupService.h"
#include "engine/storage/DashboardStorageService.h"
#include "engine/viewmodel/DashboardSharedViewModel.h"
#include "performance/PerformanceService.h"
#include "performance/RAMOptimizingService.h"
#include "security/area/SecurityService.h"
#include "shared/model/Uuid.h"

DashboardViewModel::DashboardViewModel(DashboardContext context, QObject* parent)
    : QObject(parent)
    , m_context(std::move(context))
    , m_storageService(DashboardStorageService::makeDefault())
{
    m_sharedViewModel = makeSharedViewModel();
}

DashboardViewModel::~DashboardViewModel() = default;

DashboardSharedViewModel* DashboardViewModel::makeSharedViewModel()
{
    auto cleanup = std::make_shared<CleanupService>(m_context.fileSystemService, m_context.fileAccessPermissionsService);
    auto performance = std::make_shared<PerformanceService>(m_storageService, m_context.ramOptimizingService);
    auto security = SecurityService::make(m_context.malwareScannerService);
    return new DashboardSharedViewModel(m_storageService, std::move(cleanup), std::move(performance),
                                        std::move(security), m_context.analyticsManager, m_context.timeProvider,
                                        m_context.ramOptimizingService, this);
}

void DashboardViewModel::reset()
{
    DashboardSharedViewModel* previous = m_sharedViewModel;
    if (previous) {
        // Requested, not awaited: the engines stop at their next cancellation
        // point, and a run winding down no longer reaches a deleted coordinator.
        previous->scanEngine().cancelScan();
        previous->fixEngine().cancelFix();
    }
    m_sharedViewModel = makeSharedViewModel();
    m_sharedViewModel->setScanSessionId(Uuid::random());
    emit sharedViewModelChanged();
    // Views still bound to the old one let go of it on the signal above.
    if (previous)
        previous->deleteLater();
}
