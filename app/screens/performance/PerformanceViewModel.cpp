#include "screens/performance/PerformanceViewModel.h"

#include "engine/logging/DashboardLogger.h"
#include "engine/storage/DashboardStorageService.h"
#include "engine/viewmodel/AnalyticsEventSending.h"
#include "performance/BatteryHealthService.h"
#include "performance/CPUOptimizingService.h"
#include "performance/DiskHealthService.h"
#include "performance/PerformanceService.h"
#include "performance/RAMOptimizingService.h"
#include "performance/StartupManager.h"
#include "shared/analytics/AnalyticsEventInfo.h"
#include "shared/async/CancellationError.h"
#include "shared/async/DetachedTask.h"

#include <QPointer>

#include <cerrno>
#include <system_error>

namespace {

// The numeric code of a scan's error as the error event reports it.
QString errorCode(const std::exception& error)
{
    if (dynamic_cast<const CancellationError*>(&error))
        return QString::number(ECANCELED);
    if (const auto* system = dynamic_cast<const std::system_error*>(&error))
        return QString::number(system->code().value());
    return QStringLiteral("0");
}

} // namespace

PerformanceViewModel::Services PerformanceViewModel::Services::make(const PerformanceContext& context)
{
    Services services;
    services.startupManagementService = std::make_shared<StartupManagementService>();
    services.ramOptimizingService = context.ramOptimizingService;
    services.analyticsManager = context.analyticsManager;
    // Its own storage facade over the same history file as the dashboard's;
    // the section's scans only read it, to mark new startup entries.
    auto storage = DashboardStorageService::makeDefault();
    StartupDataAdapter adapter = StartupDataAdapter::standard();
    services.performanceService = std::make_shared<PerformanceService>(PerformanceService::Collaborators{
        .diskHealthService = std::make_shared<DiskHealthService>(),
        .ramService = context.ramOptimizingService,
        .cpuService = std::make_shared<CPUOptimizingService>(),
        .loadScanHistory = PerformanceService::historyLoader(storage),
        .batteryService = std::make_shared<BatteryHealthService>(),
        .startupManager = std::make_shared<StartupManager>(services.startupManagementService, adapter,
                                                           DashboardLogger::startupManager()),
    });
    return services;
}

PerformanceViewModel::PerformanceViewModel(Services services, std::optional<PerformanceScanData> performanceScanData,
                                           QObject* parent)
    : QObject(parent)
    , m_services(std::move(services))
    , m_logger(UnifiedLogger::forBundle(QStringLiteral("PerformanceViewModel")))
    , m_heavyProcesses(new HeavyProcessListModel(this))
    , m_loginItemRows(new StartupItemListModel(this))
    , m_launchAgentRows(new StartupItemListModel(this))
    , m_batteryCard(new BatteryHealthCard(this))
{
    setScanData(std::move(performanceScanData));
    bindServices();
}

PerformanceViewModel::~PerformanceViewModel() = default;

void PerformanceViewModel::bindServices()
{
    // Each binding takes the service's value now and every later one; a value
    // the view model writes itself holds until the service publishes again.
    if (const auto& scanner = m_services.performanceService) {
        m_bindings.push_back(scanner->progressPublisher().subscribe([this](double progress) {
            m_performanceScanProgress = progress;
            publish();
        }));
    }
    if (const auto& ram = m_services.ramOptimizingService) {
        m_bindings.push_back(ram->allocationProgressPublisher().subscribe([this](int progress) {
            m_RAMallocationProgress = progress;
            publish();
        }));
        m_bindings.push_back(ram->isAllocatingPurgeableMemoryPublisher().subscribe([this](bool allocating) {
            m_isAllocatingPurgeableMemory = allocating;
            publish();
        }));
        m_bindings.push_back(ram->reclaimedMemoryPublisher().subscribe([this](const std::optional<uint64_t>& freed) {
            m_purgedMemory = freed;
            publish();
        }));
    }
}

void PerformanceViewModel::publish()
{
    m_batteryCard->show(batteryCardContent());
    emit changed();
}

void PerformanceViewModel::setScanData(std::optional<PerformanceScanData> data)
{
    m_performanceScanData = std::move(data);
    if (m_performanceScanData)
        m_services.processQuitter.remember(m_performanceScanData->CPUReport.heavyCPUProcesses);
    scanDataEdited();
}

void PerformanceViewModel::scanDataEdited()
{
    m_heavyProcesses->setProcesses(m_performanceScanData ? m_performanceScanData->CPUReport.heavyCPUProcesses
                                                         : std::vector<ProcessCPUInfo>{});
    m_loginItemRows->setLoginItems(m_performanceScanData ? m_performanceScanData->startupItems
                                                         : std::vector<StartupEntry>{});
    m_launchAgentRows->setLaunchAgents(launchAgents().value_or(std::vector<LaunchAgent>{}));
    publish();
    emit scanDataChanged();
}

void PerformanceViewModel::sendClick(const QString& button) const
{
    const auto& analytics = m_services.analyticsManager;
    if (!analytics)
        return;
    AnalyticsEventInfo event(QStringLiteral("ClickButton"), QStringLiteral("Success"), analytics->launchKind());
    event.page = QStringLiteral("PerformancePage");
    event.button = button;
    analytics->send(event.dictionary());
}

void PerformanceViewModel::scanButtonTapped()
{
    if (m_isScanning) {
        sendClick(QStringLiteral("CancelScan"));
        // The service writes the cancel notice ("User tapped cancel").
        if (m_services.performanceService)
            m_services.performanceService->cancelScan();
        m_isScanning = false;
        publish();
        return;
    }
    sendClick(QStringLiteral("StartScan"));
    // Runs up to its first suspension now, so the scan counts as running
    // before this press returns.
    startDetached(runScan(m_scanRuns.begin()));
}

QCoro::Task<void> PerformanceViewModel::runScan(CancellationToken run)
{
    const QPointer<PerformanceViewModel> self(this);
    // Held here too, so a view model dropped mid-scan does not take the
    // service from under its running scan.
    const auto service = m_services.performanceService;
    m_performanceScanProgress = 0;
    m_RAMallocationProgress = 0;
    m_purgedMemory.reset();
    m_isScanning = true;
    publish();
    try {
        auto scanning = service->scan();
        const auto outcome = co_await scanning;
        if (!self)
            co_return;
        if (m_scanRuns.isLatest(run)) {
            if (const PerformanceScanData* data = outcome.result.data.performance())
                setScanData(*data);
        }
    } catch (const std::exception& error) {
        if (!self)
            co_return;
        // Every scan that did not succeed is reported, a stale one included.
        if (m_services.analyticsManager)
            m_services.analyticsManager->trackError(QStringLiteral("Scan"), errorCode(error),
                                                    QString::fromLocal8Bit(error.what()),
                                                    QStringLiteral("PerformanceScan"));
    }
    finishScan(run);
}

void PerformanceViewModel::finishScan(const CancellationToken& run)
{
    // A newer scan, or a leave, has begun since: its state is not ours to touch.
    if (!m_scanRuns.isLatest(run))
        return;
    m_scanRuns.finish(run);
    if (const auto& ram = m_services.ramOptimizingService) {
        m_enableRAMOptimizer = ram->canPurge();
        const auto usage = ram->getMemoryUsage();
        m_estimatedPurgeableMemory = usage ? std::optional<uint64_t>(usage->total / 10) : std::nullopt;
    }
    m_isScanning = false;
    publish();
}

void PerformanceViewModel::resetAllPerformanceStateToZero()
{
    m_estimatedPurgeableMemory.reset();
    m_enableRAMOptimizer.reset();
    m_performanceScanData.reset();
    m_isScanning = false;
    m_performanceScanProgress = 0;
    m_RAMallocationProgress = 0;
    m_purgedMemory.reset();
    scanDataEdited();
}

void PerformanceViewModel::leaveSection()
{
    if (m_isScanning && m_services.performanceService)
        m_services.performanceService->cancelScan();
    // A new generation with no scan in it: the cancelled scan's end finds
    // itself stale and leaves the cleared state alone.
    m_scanRuns.cancelAndClear();
    m_scanRuns.finish(m_scanRuns.begin());
    resetAllPerformanceStateToZero();
}
