// The Performance area's scan over the real monitors of this machine.
#include "HeadlessCommand.h"

#include "performance/PerformanceService.h"

#include <nlohmann/json.hpp>

#include <memory>

namespace {

// Supplies the service's stored-scan loader with one that always yields no result, so this command
// never reads a history file.
QCoro::Task<std::optional<ScanResult>> noStoredScan()
{
    co_return std::nullopt;
}

QCoro::Task<int> runPerformanceScan(const QStringList& arguments)
{
    if (!arguments.isEmpty()) {
        writeError("vuruvizid-headless: this command takes no arguments");
        co_return 2;
    }
    // The RAM service is made here for this one run and shared with the performance service;
    // nothing else holds it once the command returns.
    PerformanceService service([] { return noStoredScan(); }, std::make_shared<RAMOptimizingService>());
    auto scanning = service.scan();
    const PerformanceService::Outcome outcome = co_await scanning;
    // The result is printed before its state is judged, so a scan that ended failed or cancelled
    // still shows what it measured, and exit code 1 sets it apart from the usage error's 2.
    writeJson(nlohmann::json(outcome.result));
    if (outcome.result.state != StepState::completed) {
        writeError("vuruvizid-headless: the performance scan ended " + std::string(rawValue(outcome.result.state)));
        co_return 1;
    }
    co_return 0;
}

const HeadlessCommand::Registration performance("performance",
                                                "scan disk health, startup items, memory, CPU and battery (about 11 s)",
                                                runPerformanceScan);

} // namespace
