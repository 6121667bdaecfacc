// The dashboard's smart scan over $HOME, and with --fix its fix of everything,
// through the application's own dashboard composition: the same shared view
// model, engines, area services and history file as the window.
#include "HeadlessCommand.h"

#include "app/context/ScanServices.h"
#include "cleanup/HomeFolderCheck.h"
#include "engine/storage/DashboardScanHistoryStorage.h"
#include "engine/storage/DashboardStorageService.h"
#include "engine/viewmodel/DashboardSharedViewModel.h"
#include "platform/HomeFolder.h"
#include "screens/dashboard/DashboardViewModel.h"
#include "shared/logging/LogOutput.h"
#include "shared/permissions/FileAccessPermissionsService.h"
#include "shared/model/ScanResult.h"

#include <QCoroTimer>

#include <nlohmann/json.hpp>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

using namespace std::chrono_literals;

namespace {

// The shared services, made as the application's context makes them.
// The driver sends no analytics events.
SharedServices headlessContext()
{
    const ScanServices services = ScanServices::make();
    // Running the driver is the user's grant of access to their own home,
    // as the first launch's permission step is in the application.
    services.fileAccess->ensureHomeBookmark();
    return services.shared(nullptr);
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

// Threats a fix left where they were: they could not be quarantined, so the
// Security area's fix failed in part.
std::int64_t threatsLeftBehind(const StepResult& result)
{
    const auto* security = result.data.security();
    return result.stepId == DashboardMainStep::security && security ? security->detectedThreats : 0;
}

// Why the Cleanup area's fix stopped before doing all it was asked (another
// clean held the deletions); empty when it did its work.
std::string cleanupStoppedBecause(const StepResult& result)
{
    const auto* cleanup = result.data.cleanup();
    return result.stepId == DashboardMainStep::cleanup && cleanup ? cleanup->whyItStopped() : std::string();
}

// What an area's scan could not read, joined for one line: it is not known
// to be clean. Empty when it read everything.
std::string unreadPaths(const StepResult& result)
{
    const auto* security = result.data.security();
    std::string joined;
    for (const std::string& path : security ? security->unscannedPaths : std::vector<std::string>{})
        joined += (joined.empty() ? "" : ", ") + path;
    return joined;
}

// This run's own results for `operation`: what the flow's engines reported,
// with each area whose step failed or was cancelled in that state. An area
// whose fix failed keeps its scan's data but not the scan's "completed" (the
// engine reports the failure through the step alone), and a fix that left
// threats behind, or a clean that stopped short, failed as well. The history
// file is not read here, as another run may have written it since.
std::vector<StepResult> runResults(const DashboardSharedViewModel& flow, DashboardOperationType operation)
{
    std::vector<StepResult> results = flow.scanResults();
    for (const DashboardStep& row : flow.scanSteps()) {
        if (row.id.type != operation)
            continue;
        const auto entry = std::find_if(results.begin(), results.end(),
                                        [&](const StepResult& result) { return result.stepId == row.id.step; });
        if (row.state == StepState::failed || row.state == StepState::canceled) {
            if (entry != results.end())
                entry->state = row.state;
            else
                results.push_back(StepResult{row.id.step, row.state, ScanStepData::emptyData(row.id.step)});
        } else if (operation == DashboardOperationType::fix && row.state == StepState::completed
                   && entry != results.end()
                   && (threatsLeftBehind(*entry) > 0 || !cleanupStoppedBecause(*entry).empty())) {
            entry->state = StepState::failed;
        }
    }
    return results;
}

void printResults(const std::vector<StepResult>& results)
{
    writeJson(nlohmann::json(ScanResult{Date::now(), results}));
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

// A run whose flow completed can still have areas that failed, a scan can
// leave folders it could not read, and a fix can leave threats behind or stop
// a clean short; each such area of `operation`'s steps is named on standard
// error, with why where it is known, and any makes the command fail. An area
// the operation skipped (a fix with nothing to fix) is not judged again.
bool reportFailedSteps(const DashboardSharedViewModel& flow, const std::vector<StepResult>& results,
                       DashboardOperationType operation)
{
    const std::string operationName = operation == DashboardOperationType::fix ? "fix" : "scan";
    bool anyFailed = false;
    for (const DashboardStep& row : flow.scanSteps()) {
        if (row.id.type != operation)
            continue;
        const std::string area = "vuruvizid-headless: the " + operationName + " of " + std::string(rawValue(row.id.step));
        const auto result = std::find_if(results.begin(), results.end(),
                                         [&](const StepResult& entry) { return entry.stepId == row.id.step; });
        if (row.state == StepState::failed || row.state == StepState::canceled) {
            writeError(area + (row.state == StepState::failed ? " failed" : " was cancelled"));
            anyFailed = true;
        } else if (result != results.end() && !unreadPaths(*result).empty()) {
            writeError(area + " is incomplete: could not read " + unreadPaths(*result));
            anyFailed = true;
        } else if (operation == DashboardOperationType::fix && row.state == StepState::completed
                   && result != results.end() && threatsLeftBehind(*result) > 0) {
            writeError(area + " failed: " + std::to_string(threatsLeftBehind(*result))
                       + " threat(s) could not be quarantined");
            anyFailed = true;
        } else if (operation == DashboardOperationType::fix && row.state == StepState::completed
                   && result != results.end() && !cleanupStoppedBecause(*result).empty()) {
            writeError(area + " failed: it stopped before cleaning all it was to clean: "
                       + cleanupStoppedBecause(*result));
            anyFailed = true;
        }
    }
    return anyFailed;
}

// The history file is the run's record, the one the window shows: a run that
// could not write it has not done its work, whatever its areas reported.
bool reportLostHistory(std::uint64_t failedChangesBefore)
{
    if (DashboardScanHistoryStorage::failedChanges() == failedChangesBefore)
        return false;
    const QString path = DashboardScanHistoryStorage::folderPath() + QLatin1Char('/')
                         + QLatin1String(DashboardScanHistoryStorage::defaultFileName);
    writeError("vuruvizid-headless: the scan history " + path.toStdString() + " could not be written");
    return true;
}

QCoro::Task<int> runSmartScan(const QStringList& arguments)
{
    const bool fixAfterwards = arguments == QStringList{QStringLiteral("--fix")};
    if (!arguments.isEmpty() && !fixAfterwards) {
        writeError("vuruvizid-headless: usage: scan [--fix]");
        co_return 2;
    }
    // The areas would scan and fix nothing sound under such a home; say why instead.
    if (const auto reason = unusableHomeReason(platform::homeFolderPath())) {
        writeError(*reason);
        co_return 1;
    }
    // The run's log lines go to standard error, where a user of the driver looks.
    LogOutput::setSink([](const LogRecord& record) {
        writeError((record.category + QStringLiteral(": ") + record.message).toStdString());
    });

    const std::uint64_t historyFailuresBefore = DashboardScanHistoryStorage::failedChanges();
    DashboardViewModel dashboard(headlessContext());
    DashboardSharedViewModel& flow = *dashboard.sharedViewModel();

    auto scanning = flow.startScan();
    co_await scanning;
    auto scanEnd = waitForEnd(flow, {ActionStatus::scanCompleted, ActionStatus::scanCanceled, ActionStatus::scanFailed},
                              [&] { return flow.scanEngine().isScanning(); });
    co_await scanEnd;
    const bool scanned = flow.scanStatus() == ActionStatus::scanCompleted;
    const std::vector<StepResult> scanResults = runResults(flow, DashboardOperationType::scan);
    printResults(scanResults);
    if (!scanned) {
        writeError("vuruvizid-headless: the scan did not complete (" + statusName(flow.scanStatus()) + ")");
        co_return 1;
    }
    const bool scanStepFailed = reportFailedSteps(flow, scanResults, DashboardOperationType::scan);
    if (!fixAfterwards) {
        const bool historyLost = reportLostHistory(historyFailuresBefore);
        co_return scanStepFailed || historyLost ? 1 : 0;
    }

    // The results page's fix of everything: the Cleanup area in automatic mode,
    // junk files only.
    flow.startFix();
    auto fixEnd = waitForEnd(flow, {ActionStatus::fixCompleted, ActionStatus::fixCanceled, ActionStatus::fixFailed},
                             [&] { return flow.fixEngine().isFixing(); });
    co_await fixEnd;
    // The fix replaces each area's entry it fixed; a cancelled or failed fix
    // may still have replaced some.
    const std::vector<StepResult> fixResults = runResults(flow, DashboardOperationType::fix);
    printResults(fixResults);
    if (flow.scanStatus() != ActionStatus::fixCompleted) {
        writeError("vuruvizid-headless: the fix did not complete (" + statusName(flow.scanStatus()) + ")");
        co_return 1;
    }
    const bool fixStepFailed = reportFailedSteps(flow, fixResults, DashboardOperationType::fix);
    const bool historyLost = reportLostHistory(historyFailuresBefore);
    co_return scanStepFailed || fixStepFailed || historyLost ? 1 : 0;
}

const HeadlessCommand::Registration scan("scan",
                                         "the dashboard's smart scan of $HOME; --fix then fixes everything it found",
                                         runSmartScan);

} // namespace
