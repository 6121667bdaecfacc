/*
 * Shared fakes and builders for the performance tests. RecordingAnalytics keeps every event it
 * receives plus a one-line summary of each. FakeRAMOptimizer reports figures the test sets, and
 * its purge stays paused until the test releases it. The free functions build processes, startup
 * entries and scan data with defaults. Fixture wires these fakes into
 * PerformanceViewModel::Services and makes view models, optionally seeded with scan data. Because
 * the view model holds the same shared_ptrs, a test can change fixture.ram or fixture.scanner
 * between calls and the next scan sees the change.
 */
#pragma once

#include "engine/viewmodel/AnalyticsEventSending.h"
#include "performance/RAMOptimizingService.h"
#include "screens/performance/PerformanceViewModel.h"
#include "shared/async/CancellablePause.h"
#include "shared/model/ScanStepData.h"

#include "support/fakes/FakeAreaServices.h"
#include "support/fakes/MonitorFakes.h"

#include <filesystem>
#include <QFileInfo>
#include <QStringList>

#include <gtest/gtest.h>

#include <memory>
#include <optional>

namespace performancetest {

using json = nlohmann::json;

// Records what the section hands to the analytics sender: one line per event
// ("ClickButton Success StartScan", "Error Scan PerformanceScan 125").
class RecordingAnalytics : public AnalyticsEventSending {
public:
    // Raw events in arrival order; lines holds summaries of both events and errors, interleaved in
    // the order they came.
    std::vector<json> events;
    QStringList lines;
    struct ErrorEvent {
        QString type;
        std::optional<QString> code;
        std::optional<QString> message;
        std::optional<QString> feature;
    };
    std::vector<ErrorEvent> errors;

    void send(const json& eventInfo) override
    {
        events.push_back(eventInfo);
        // at() throws if Type or Status is missing, so every event the section sends must carry
        // both keys as strings.
        QString line = QString::fromStdString(eventInfo.at("Type").get<std::string>()) + u' '
                       + QString::fromStdString(eventInfo.at("Status").get<std::string>());
        // Button is appended only when present, which gives "ClickButton Success StartScan" for a
        // button event and just "Type Status" otherwise.
        if (eventInfo.contains("Button"))
            line += u' ' + QString::fromStdString(eventInfo.at("Button").get<std::string>());
        lines << line;
    }
    void trackError(const QString& errorType, const std::optional<QString>& errorCode,
                    const std::optional<QString>& errorMessage, const std::optional<QString>& featureName) override
    {
        errors.push_back({errorType, errorCode, errorMessage, featureName});
        // A missing feature or code becomes an empty string, but the separating spaces stay, so
        // the line keeps the same shape.
        lines << QStringLiteral("Error ") + errorType + u' ' + featureName.value_or(QString()) + u' '
                     + errorCode.value_or(QString());
    }
    QString launchKind() const override { return QStringLiteral("Launch"); }
};

// A memory optimiser whose figures the test sets and whose purge waits until
// the test lets it end.
class FakeRAMOptimizer : public RAMOptimizingService {
public:
    // The base is built over fake readers and default options. The overrides below replace the
    // calls the tests drive.
    FakeRAMOptimizer()
        : RAMOptimizingService(Readers{std::make_shared<FakeHostStatistics>(), std::make_shared<FakeProcessTable>(),
                                       std::make_shared<FakeAccounts>()},
                               Options{})
    {
    }

    // Returned by canPurge, and read each time the view model asks, so flipping it between scans
    // changes the next outcome.
    bool purgeAllowed = true;
    std::optional<MemoryUsage> usage;
    int purgeCalls = 0;
    uint64_t lastPurgeRequest = 0;

    bool canPurge() const override { return purgeAllowed; }
    std::optional<MemoryUsage> getMemoryUsage() const override { return usage; }
    // Counts the call, keeps the requested byte count, then pauses on m_release with a one-minute
    // limit. releasePurge cancels that token to end the pause early. It always reports zero bytes
    // freed.
    QCoro::Task<uint64_t> purgeMemory(uint64_t bytes) override
    {
        ++purgeCalls;
        lastPurgeRequest = bytes;
        auto pause = cancellablePause(m_release, std::chrono::minutes(1));
        co_await pause;
        // Swaps in a fresh token so that a later purge waits again instead of finding the
        // already-cancelled one.
        m_release = CancellationToken();
        co_return uint64_t{0};
    }
    void releasePurge() { m_release.cancel(); }

private:
    CancellationToken m_release;
};

// Reports all memory as free, so only the total varies between tests.
inline MemoryUsage memoryOfTotal(uint64_t total)
{
    MemoryUsage usage;
    usage.total = total;
    usage.free = total;
    return usage;
}

// The user field is fixed. The default usage of 50 is a per-process percentage, in contrast to the
// 0–1 fraction scanData takes for overall use.
inline ProcessCPUInfo process(int32_t pid, std::string name, double usage = 50)
{
    return {pid, std::move(name), "someone", usage};
}

// The entry is new by default. The list reference is the path itself, so two entries with one path
// share an identity.
inline StartupEntry loginEntry(const std::string& path, bool isNew = true)
{
    StartupEntry entry;
    // As the scan names an entry without a Name=: its file's base name.
    entry.name = std::filesystem::path(path).stem().string();
    entry.path = path;
    entry.isNew = isNew;
    LoginItem item;
    item.url = FileUrl::fromPath(path);
    item.listItemRef = path;
    entry.loginItem = item;
    return entry;
}

// Unlike loginEntry, the name is the whole path, while the agent label is only the file name, e.g.
// "x.service" for "/u/x.service".
inline StartupEntry agentEntry(const std::string& path, bool runAtLoad, bool isNew = true)
{
    StartupEntry entry;
    entry.name = path;
    entry.path = path;
    entry.isNew = isNew;
    entry.source = StartupSource::userLaunchAgent;
    LaunchAgent agent;
    agent.url = FileUrl::fromPath(path);
    agent.label = QFileInfo(QString::fromStdString(path)).fileName().toStdString();
    agent.runAtLoad = runAtLoad;
    entry.launchAgent = agent;
    return entry;
}

// Starts from the empty scan data and keeps the heavy-process count equal to the list's size. For
// example, two processes give a count of 2, and the defaults give zero heavy processes, 0.5 used
// and a "Verified" SMART status.
inline PerformanceScanData scanData(std::vector<ProcessCPUInfo> heavy = {}, double used = 0.5,
                                    std::string smart = "Verified")
{
    PerformanceScanData data = PerformanceScanData::empty();
    data.CPUReport.used = used;
    data.CPUReport.heavyCPUProcesses = heavy;
    data.CPUReport.heavyProcessCount = static_cast<int64_t>(heavy.size());
    data.diskHealth.SMARTStatus = smart;
    return data;
}

// Wraps data as a completed performance step, the form the fake scanner hands back as its scan
// result.
inline StepResult performanceResult(const PerformanceScanData& data)
{
    return StepResult{DashboardMainStep::performance, StepState::completed, ScanStepData(data)};
}

// A view model over fakes; the quitter answers with `signalOutcome` for every
// process it knows.
struct Fixture {
    std::shared_ptr<FakePerformanceService> scanner = std::make_shared<FakePerformanceService>();
    std::shared_ptr<FakeRAMOptimizer> ram = std::make_shared<FakeRAMOptimizer>();
    std::shared_ptr<RecordingAnalytics> analytics = std::make_shared<RecordingAnalytics>();
    std::shared_ptr<StartupManagementService> startup;
    // The outcome returned for every signalled process; signalled records the pids in call order.
    platform::ProcessSignaller::Outcome signalOutcome = platform::ProcessSignaller::Outcome::signalled;
    std::vector<int32_t> signalled;

    // By default, the startup service is given a config path that does not exist.
    explicit Fixture(QString configHome = QStringLiteral("/nonexistent-config"))
        : startup(std::make_shared<StartupManagementService>(configHome))
    {
    }

    PerformanceViewModel::Services services()
    {
        PerformanceViewModel::Services services;
        services.performanceService = scanner;
        services.ramOptimizingService = ram;
        services.analyticsManager = analytics;
        services.startupManagementService = startup;
        // The first function gives each pid the start time 1000 + pid, e.g. 1005 for pid 5. The
        // second checks that it gets that same time back before recording the pid and answering
        // signalOutcome; its int argument is ignored.
        services.processQuitter = ProcessQuitter([](int32_t pid) { return std::optional<uint64_t>(1000 + pid); },
                                                 [this](int32_t pid, uint64_t startTime, int) {
                                                     EXPECT_EQ(startTime, uint64_t(1000 + pid));
                                                     signalled.push_back(pid);
                                                     return signalOutcome;
                                                 });
        return services;
    }

    // Each call makes a new view model over the same fakes, so several can be compared within one
    // test.
    std::unique_ptr<PerformanceViewModel> make(std::optional<PerformanceScanData> data = std::nullopt)
    {
        return std::make_unique<PerformanceViewModel>(services(), std::move(data));
    }
};

} // namespace performancetest
