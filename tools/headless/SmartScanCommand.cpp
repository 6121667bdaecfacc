// The dashboard's smart scan over $HOME, and with --fix its fix of everything,
// through the same engines, area services and history file as the application.
#include "HeadlessCommand.h"

#include "cleanup/CleanupService.h"
#include "engine/FixEngine.h"
#include "engine/ScanEngine.h"
#include "engine/storage/DashboardStorageService.h"
#include "performance/FileSystemService.h"
#include "performance/PerformanceService.h"
#include "performance/RAMOptimizingService.h"
#include "security/MalwareScannerService.h"
#include "security/area/SecurityService.h"
#include "shared/logging/LogOutput.h"
#include "shared/permissions/FileAccessPermissionsService.h"
#include "shared/model/ScanResult.h"
#include "shared/time/TimeProvider.h"

#include <QCoroTimer>
#include <QObject>

#include <nlohmann/json.hpp>

#include <algorithm>
#include <chrono>
#include <memory>
#include <optional>
#include <vector>

using namespace std::chrono_literals;

namespace {

// Takes the engines' reports as the dashboard's view model would, keeping only
// what the command needs: the flow's last status and the results handed over.
class HeadlessCoordinator final : public QObject, public EngineCoordinator {
public:
    QObject* coordinatorObject() override { return this; }
    void updateStatus(ActionStatus status) override { m_status = status; }
    void updateStepState(const DashboardStepId&, StepState) override {}
    void updateStepProgress(const DashboardStepId&, double) override {}
    void updateOverallProgress(double) override {}
    void storeStepResult(const StepResult& result) override { m_results.push_back(result); }

    ActionStatus status() const { return m_status; }
    const std::vector<StepResult>& results() const { return m_results; }

private:
    ActionStatus m_status = ActionStatus::idle;
    std::vector<StepResult> m_results;
};

// The dashboard's composition: one storage service shared by both engines and
// the real services of the three areas.
struct SmartScanComposition {
    std::shared_ptr<DashboardStorageService> storage = DashboardStorageService::makeDefault();
    std::shared_ptr<MalwareScannerService> malwareScanner;
    std::shared_ptr<DashboardCleanupServiceType> cleanup;
    std::shared_ptr<DashboardPerformanceServiceType> performance;
    std::shared_ptr<DashboardSecurityServiceType> security;
    std::shared_ptr<ScanEngine> scanEngine;
    std::shared_ptr<FixEngine> fixEngine;

    explicit SmartScanComposition(HeadlessCoordinator& coordinator)
    {
        const auto clock = std::make_shared<TimeProvider>();
        // Running the driver is the user's grant of access to their own home,
        // as the first launch's permission step is in the application.
        auto fileAccess = std::make_shared<FileAccessPermissionsService>(QStringLiteral("SecurityScopedBookmarkKey"));
        fileAccess->ensureHomeBookmark();
        cleanup = std::make_shared<CleanupService>(std::make_shared<FileSystemService>(clock), fileAccess);
        performance = std::make_shared<PerformanceService>(storage, std::make_shared<RAMOptimizingService>());
        malwareScanner = MalwareScannerService::make(MalwareScannerService::defaultInitParams(clock));
        security = SecurityService::make(malwareScanner);
        scanEngine = ScanEngine::create(storage, cleanup, performance, security);
        fixEngine = FixEngine::create(storage, cleanup, performance, security);
        scanEngine->setCoordinator(&coordinator);
        fixEngine->setCoordinator(&coordinator);
    }
};

bool isOneOf(ActionStatus status, const std::vector<ActionStatus>& statuses)
{
    return std::find(statuses.begin(), statuses.end(), status) != statuses.end();
}

// Waits for the run's last status and for the engine's own end of the run
// (the scan engine writes the history file after its last status).
template<typename Running>
QCoro::Task<void> waitForEnd(const HeadlessCoordinator& coordinator, std::vector<ActionStatus> ends,
                             Running isRunning)
{
    while (!isOneOf(coordinator.status(), ends) || isRunning())
        co_await QCoro::sleepFor(20ms);
}

// The history file's record, which is what the application shows afterwards.
// A run that did not complete left the file alone: then, and when the file
// cannot be read, the results handed to the coordinator are printed instead.
QCoro::Task<void> printScanResult(const SmartScanComposition& composition, const HeadlessCoordinator& coordinator,
                                  bool completed)
{
    std::optional<ScanResult> stored;
    if (completed) {
        auto loading = composition.storage->scanHistoryStorage().load();
        stored = co_await loading;
    }
    const ScanResult result = stored ? *stored : ScanResult{Date::now(), coordinator.results()};
    writeOutput(nlohmann::json(result).dump(2));
}

std::string statusName(ActionStatus status)
{
    switch (status) {
    case ActionStatus::idle: return "idle";
    case ActionStatus::scanning: return "scanning";
    case ActionStatus::scanFailed: return "scanFailed";
    case ActionStatus::scanCompleted: return "scanCompleted";
    case ActionStatus::scanCanceled: return "scanCanceled";
    case ActionStatus::fixing: return "fixing";
    case ActionStatus::fixCompleted: return "fixCompleted";
    case ActionStatus::fixFailed: return "fixFailed";
    case ActionStatus::fixCanceled: return "fixCanceled";
    }
    return "unknown";
}

// A run whose flow completed can still have areas that failed; each one is
// named on standard error, and any makes the command fail.
bool reportFailedSteps(const std::vector<StepResult>& results, const std::string& operation)
{
    bool anyFailed = false;
    for (const StepResult& result : results) {
        if (result.state != StepState::failed && result.state != StepState::canceled)
            continue;
        writeError("vuruvizid-headless: the " + operation + " of " + std::string(rawValue(result.stepId)) + " "
                   + (result.state == StepState::failed ? "failed" : "was cancelled"));
        anyFailed = true;
    }
    return anyFailed;
}

QCoro::Task<int> runSmartScan(const QStringList& arguments)
{
    const bool fixAfterwards = arguments == QStringList{QStringLiteral("--fix")};
    if (!arguments.isEmpty() && !fixAfterwards) {
        writeError("vuruvizid-headless: usage: scan [--fix]");
        co_return 2;
    }
    // The run's log lines go to standard error, where a user of the driver looks.
    LogOutput::setSink([](const LogRecord& record) {
        writeError((record.category + QStringLiteral(": ") + record.message).toStdString());
    });

    HeadlessCoordinator coordinator;
    SmartScanComposition composition(coordinator);

    const std::shared_ptr<ScanEngine> scanEngine = composition.scanEngine;
    auto scanning = scanEngine->startScan(std::nullopt);
    co_await scanning;
    auto scanEnd = waitForEnd(coordinator, {ActionStatus::scanCompleted, ActionStatus::scanCanceled, ActionStatus::scanFailed},
                              [&] { return scanEngine->isScanning(); });
    co_await scanEnd;
    const bool scanned = coordinator.status() == ActionStatus::scanCompleted;
    auto printingScan = printScanResult(composition, coordinator, scanned);
    co_await printingScan;
    if (!scanned) {
        writeError("vuruvizid-headless: the scan did not complete (" + statusName(coordinator.status()) + ")");
        co_return 1;
    }
    const bool scanStepFailed = reportFailedSteps(coordinator.results(), "scan");
    if (!fixAfterwards)
        co_return scanStepFailed ? 1 : 0;

    // The fix of everything: the Cleanup area in automatic mode, junk files only.
    const size_t scanResultCount = coordinator.results().size();
    const std::shared_ptr<FixEngine> fixEngine = composition.fixEngine;
    auto fixing = fixEngine->startFix(std::nullopt, GrandScanFixMode::automatic,
                                      CleanupFixScope::only({CleanupSubStepId::junkFiles}), std::nullopt);
    co_await fixing;
    auto fixEnd = waitForEnd(coordinator, {ActionStatus::fixCompleted, ActionStatus::fixCanceled, ActionStatus::fixFailed},
                             [&] { return fixEngine->isFixing(); });
    co_await fixEnd;
    // A cancelled or failed fix may still have replaced some areas' entries.
    auto printingFix = printScanResult(composition, coordinator, true);
    co_await printingFix;
    if (coordinator.status() != ActionStatus::fixCompleted) {
        writeError("vuruvizid-headless: the fix did not complete (" + statusName(coordinator.status()) + ")");
        co_return 1;
    }
    const std::vector<StepResult> fixResults(coordinator.results().begin() + static_cast<std::ptrdiff_t>(scanResultCount),
                                             coordinator.results().end());
    const bool fixStepFailed = reportFailedSteps(fixResults, "fix");
    co_return scanStepFailed || fixStepFailed ? 1 : 0;
}

const HeadlessCommand::Registration scan("scan",
                                         "the dashboard's smart scan of $HOME; --fix then fixes everything it found",
                                         runSmartScan);

} // namespace
