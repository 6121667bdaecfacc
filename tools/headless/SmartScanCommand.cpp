// The dashboard's smart scan over $HOME, and with --fix its fix of everything,
// through the application's own dashboard composition: the same shared view
// model, engines, area services and history file as the window.
#include "HeadlessCommand.h"

#include "engine/storage/DashboardStorageService.h"
#include "engine/viewmodel/DashboardSharedViewModel.h"
#include "performance/FileSystemService.h"
#include "performance/RAMOptimizingService.h"
#include "screens/dashboard/DashboardViewModel.h"
#include "security/MalwareScannerService.h"
#include "shared/logging/LogOutput.h"
#include "shared/permissions/FileAccessPermissionsService.h"
#include "shared/model/ScanResult.h"
#include "shared/time/TimeProvider.h"

#include <QCoroTimer>

#include <nlohmann/json.hpp>

#include <algorithm>
#include <chrono>
#include <memory>
#include <optional>
#include <vector>

using namespace std::chrono_literals;

namespace {

// The shared services the application's context would give the dashboard.
// The driver sends no analytics events.
DashboardContext headlessContext()
{
    const auto clock = std::make_shared<TimeProvider>();
    // Running the driver is the user's grant of access to their own home,
    // as the first launch's permission step is in the application.
    auto fileAccess = std::make_shared<FileAccessPermissionsService>(QStringLiteral("SecurityScopedBookmarkKey"));
    fileAccess->ensureHomeBookmark();
    DashboardContext context;
    context.timeProvider = clock;
    context.fileAccessPermissionsService = fileAccess;
    context.fileSystemService = std::make_shared<FileSystemService>(clock);
    context.ramOptimizingService = std::make_shared<RAMOptimizingService>();
    context.malwareScannerService = MalwareScannerService::make(MalwareScannerService::defaultInitParams(clock));
    return context;
}

bool isOneOf(ActionStatus status, const std::vector<ActionStatus>& statuses)
{
    return std::find(statuses.begin(), statuses.end(), status) != statuses.end();
}

// Waits for the run's last status and for the engine's own end of the run
// (the scan engine writes the history file after its last status).
template<typename Running>
QCoro::Task<void> waitForEnd(const DashboardSharedViewModel& flow, std::vector<ActionStatus> ends,
                             Running isRunning)
{
    while (!isOneOf(flow.scanStatus(), ends) || isRunning())
        co_await QCoro::sleepFor(20ms);
}

// The history file's record, which is what the application shows afterwards.
// A run that did not complete left the file alone: then, and when the file
// cannot be read, the results the dashboard holds are printed instead.
QCoro::Task<void> printScanResult(const DashboardViewModel& dashboard, const DashboardSharedViewModel& flow,
                                  bool completed)
{
    std::optional<ScanResult> stored;
    if (completed) {
        auto loading = dashboard.storageService()->scanHistoryStorage().load();
        stored = co_await loading;
    }
    const ScanResult result = stored ? *stored : ScanResult{Date::now(), flow.scanResults()};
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

    DashboardViewModel dashboard(headlessContext());
    DashboardSharedViewModel& flow = *dashboard.sharedViewModel();

    auto scanning = flow.startScan();
    co_await scanning;
    auto scanEnd = waitForEnd(flow, {ActionStatus::scanCompleted, ActionStatus::scanCanceled, ActionStatus::scanFailed},
                              [&] { return flow.scanEngine().isScanning(); });
    co_await scanEnd;
    const bool scanned = flow.scanStatus() == ActionStatus::scanCompleted;
    auto printingScan = printScanResult(dashboard, flow, scanned);
    co_await printingScan;
    if (!scanned) {
        writeError("vuruvizid-headless: the scan did not complete (" + statusName(flow.scanStatus()) + ")");
        co_return 1;
    }
    const bool scanStepFailed = reportFailedSteps(flow.scanResults(), "scan");
    if (!fixAfterwards)
        co_return scanStepFailed ? 1 : 0;

    // The results page's fix of everything: the Cleanup area in automatic mode,
    // junk files only.
    flow.startFix();
    auto fixEnd = waitForEnd(flow, {ActionStatus::fixCompleted, ActionStatus::fixCanceled, ActionStatus::fixFailed},
                             [&] { return flow.fixEngine().isFixing(); });
    co_await fixEnd;
    // A cancelled or failed fix may still have replaced some areas' entries.
    auto printingFix = printScanResult(dashboard, flow, true);
    co_await printingFix;
    if (flow.scanStatus() != ActionStatus::fixCompleted) {
        writeError("vuruvizid-headless: the fix did not complete (" + statusName(flow.scanStatus()) + ")");
        co_return 1;
    }
    // The fix replaces each area's entry in place, so the whole list is the fix's.
    const bool fixStepFailed = reportFailedSteps(flow.scanResults(), "fix");
    co_return scanStepFailed || fixStepFailed ? 1 : 0;
}

const HeadlessCommand::Registration scan("scan",
                                         "the dashboard's smart scan of $HOME; --fix then fixes everything it found",
                                         runSmartScan);

} // namespace
