/*
 * Tests the performance step of the dashboard scan. PerformanceService's scan reads disk health,
 * startup items, memory, CPU load, heavy processes and battery health while publishing progress as
 * fractions, and its fix may purge memory through RAMOptimizingService. The fixture wires real
 * RAM, CPU and startup services to fakes for the host, the process table, disk health and the
 * battery. A temporary home holds the startup files and the scan history. Every published progress
 * value is recorded, so tests can check the exact sequence alongside each outcome's data and
 * payload, the fallbacks for missing readings, cancellation, and the fix payload's JSON form.
 */
#include "support/fakes/MonitorFakes.h"

#include "performance/PerformanceService.h"
#include "platform/SmartStatusReader.h"
#include "shared/async/CancellationError.h"
#include "shared/logging/LogCapture.h"
#include "support/QtTestLoop.h"
#include "support/TemporaryHome.h"
#include "support/LoadAdjustedStopwatch.h"

#include <QTimer>

#include <sys/resource.h>

#include <nlohmann/json.hpp>

#include <gtest/gtest.h>

#include <fstream>
#include <stdexcept>

using namespace std::chrono_literals;
using platform::CPUTicks;

namespace {

// Fake disk health reader whose status can be set, or made to throw the error a failed tool launch
// raises. calls is mutable because the interface method is const.
class FakeDiskHealth final : public DiskHealthProviding {
public:
    std::optional<QString> status = QStringLiteral("Verified");
    bool fails = false;
    mutable int calls = 0;

    QCoro::Task<std::optional<QString>> getSMARTStatus(QString) const override
    {
        ++calls;
        if (fails)
            throw platform::SmartToolLaunchError("could not start smartctl");
        co_return status;
    }
};

class FakeBattery final : public BatteryHealthProviding {
public:
    // The default readings give the scan a battery report; tests set readings to nullopt for a
    // machine without one. calls shows whether the scan reached the battery step at all.
    std::optional<BatteryReadings> readings = BatteryReadings{150, 1000, 4500, 5000, 3000, false, 3062};
    mutable int calls = 0;

    std::optional<BatteryReadings> getBatteryInfo() const override
    {
        ++calls;
        return readings;
    }
};

// A history loader result that completes at once with the given stored scan, or with none.
QCoro::Task<std::optional<ScanResult>> storedScan(std::optional<ScanResult> stored)
{
    co_return stored;
}

class PerformanceServiceTest : public testing::Test {
protected:
    // Shared readings: 16 GiB of memory, two tick readings whose deltas are 30, 10, 59 and 1, the
    // encoder at 100 CPU seconds, and one autostart entry named Sync.
    void SetUp() override
    {
        host->setMemory(sixteenGigabytes());
        host->queueTicks(CPUTicks{1000, 1000, 1000, 1000});
        host->queueTicks(CPUTicks{1030, 1010, 1059, 1001});
        processes->set(processRecord(10, "encoder", 1000, 100.0));
        home.writeFile(QStringLiteral(".config/autostart/sync.desktop"), "[Desktop Entry]\nName=Sync\n");
    }

    // Builds a new service and a new ram on each call, so every test or case starts with its own
    // purge state. purgeBound and cpuLoadWindow are read here, so they must be set before the
    // call.
    std::shared_ptr<PerformanceService> makeService(PerformanceService::ScanHistoryLoader loader = {})
    {
        RAMOptimizingService::Options options;
        options.limits.upperBound = purgeBound;
        ram = std::make_shared<RAMOptimizingService>(
            RAMOptimizingService::Readers{host, processes, std::make_shared<FakeAccounts>()}, options);
        // A 0 ms second lets heavy-process sampling run without waiting.
        auto cpu = std::make_shared<CPUOptimizingService>(
            CPUOptimizingService::Readers{host, processes, std::make_shared<FakeAccounts>(),
                                          std::make_shared<FakeThermalState>(),
                                          std::make_shared<platform::ProcessSignaller>()},
            0ms);
        auto startup = std::make_shared<StartupManager>(
            std::make_shared<StartupManagementService>(home.path() + QStringLiteral("/.config")),
            StartupDataAdapter::standard(), AppLogger(QStringLiteral("📥 Manager/StartupManager")));
        // Without a loader there is no stored scan.
        if (!loader)
            loader = [] { return storedScan(std::nullopt); };
        PerformanceService::Collaborators collaborators{disk, ram, cpu, loader, battery, startup};
        PerformanceService::Timing timing;
        timing.cpuLoadWindow = cpuLoadWindow;
        // Zero-length ramp steps let the simulated progress ramp run without delay.
        timing.skipRampStep = 0ms;
        auto service = std::make_shared<PerformanceService>(collaborators, timing);
        // Subscribed with the default start, unlike the later-values-only subscriptions in the CPU
        // tests. The expected sequences rely on an unchanged value not being published again.
        progressSubscription = service->progressPublisher().subscribe([this](double value) { progress.push_back(value); });
        return service;
    }

    // While the heavy-process sampling runs, encoder uses 24 s of CPU in 10 s
    // on 8 processors: 30 %.
    void busyEncoderDuringSampling(PerformanceService& service)
    {
        // Progress 0.85 is the tenth sampling step, 0.50 + 10 × 0.035. The band picks it out of
        // values that carry rounding error.
        samplingSubscription = service.progressPublisher().subscribe([this](double value) {
            if (value > 0.84 && value < 0.86)
                processes->set(processRecord(10, "encoder", 1000, 124.0));
        });
    }

    static void expectProgress(const std::vector<double>& actual, const std::vector<double>& expected)
    {
        // The sizes must match exactly, but the values are compared within 1e-9 because they are
        // sums of fractions.
        ASSERT_EQ(actual.size(), expected.size()) << testing::PrintToString(actual);
        for (size_t index = 0; index < expected.size(); ++index)
            EXPECT_NEAR(actual[index], expected[index], 1e-9) << "at " << index;
    }

    testsupport::TemporaryHome home;
    std::shared_ptr<FakeHostStatistics> host = std::make_shared<FakeHostStatistics>();
    std::shared_ptr<FakeProcessTable> processes = std::make_shared<FakeProcessTable>();
    std::shared_ptr<FakeDiskHealth> disk = std::make_shared<FakeDiskHealth>();
    std::shared_ptr<FakeBattery> battery = std::make_shared<FakeBattery>();
    std::shared_ptr<RAMOptimizingService> ram;
    // The purge's upper bound in bytes. The automatic fix test traces how 25 MiB is reached in
    // chunks.
    uint64_t purgeBound = 25 * kMiB;
    // No wait in the CPU load window unless a test sets one.
    std::chrono::milliseconds cpuLoadWindow = 0ms;
    std::vector<double> progress;
    Subscription progressSubscription;
    Subscription samplingSubscription;
};

TEST_F(PerformanceServiceTest, ScanReadsEverySubStepInOrder)
{
    auto service = makeService();
    busyEncoderDuringSampling(*service);
    LogCapture log;
    const auto outcome = testsupport::runTask(service->scan());

    // The values from 0.50 to 0.85, in steps of 0.035, are the ten sampling seconds; the values
    // before them are the earlier sub-steps.
    expectProgress(progress, {0.0, 0.10, 0.20, 0.35, 0.50, 0.535, 0.57, 0.605, 0.64, 0.675, 0.71, 0.745, 0.78,
                              0.815, 0.85, 1.0});
    EXPECT_EQ(outcome.result.stepId, DashboardMainStep::performance);
    EXPECT_EQ(outcome.result.state, StepState::completed);
    const PerformanceScanData* data = outcome.result.data.performance();
    ASSERT_TRUE(data);
    EXPECT_EQ(data->diskHealth, (DiskHealthReport{0, "Verified"}));
    ASSERT_EQ(data->startupItems.size(), 1u);
    EXPECT_EQ(data->startupItems[0].name, "Sync");
    // Each fraction is a tick delta over the 100-tick total, and used is the non-idle 41 of them.
    EXPECT_DOUBLE_EQ(data->CPUReport.user, 0.30);
    EXPECT_DOUBLE_EQ(data->CPUReport.system, 0.10);
    EXPECT_DOUBLE_EQ(data->CPUReport.idle, 0.59);
    EXPECT_DOUBLE_EQ(data->CPUReport.nice, 0.01);
    EXPECT_DOUBLE_EQ(data->CPUReport.used, 0.41);
    ASSERT_EQ(data->CPUReport.heavyProcessCount, 1);
    EXPECT_EQ(data->CPUReport.heavyCPUProcesses[0].name, "encoder");
    // The encoder counts as heavy at 30 % of the machine.
    EXPECT_NEAR(data->CPUReport.heavyCPUProcesses[0].CPUUsage, 30.0, 1e-9);
    EXPECT_EQ(data->ramLoad.total, 16 * kGiB);
    EXPECT_EQ(data->ramLoad.reclaimable, 16 * kGiB / 10);
    EXPECT_FALSE(data->ramLoad.freed);
    EXPECT_FALSE(data->ramLoad.lastPurgeDate);
    ASSERT_TRUE(data->batteryHealth);
    EXPECT_EQ(data->batteryHealth->overallStatus, "85.0%");

    // The payload carries the same reports as the scan data.
    EXPECT_EQ(outcome.payload.startupEntries, data->startupItems);
    EXPECT_EQ(outcome.payload.CPUReport, data->CPUReport);
    EXPECT_EQ(outcome.payload.diskHealthReport, data->diskHealth);
    EXPECT_EQ(outcome.payload.batteryHealthReport, data->batteryHealth);
    EXPECT_TRUE(log.contains(QStringLiteral("Disk Health Status: Verified")));
    EXPECT_TRUE(log.contains(QStringLiteral("Detected Heavy Processes: 1")));
    EXPECT_FALSE(service->scanTask().isActive());
}

TEST_F(PerformanceServiceTest, MissingReadingsTakeTheFallbacks)
{
    disk->status = std::nullopt;
    battery->readings = std::nullopt;
    host->setMemory(std::nullopt);
    host->clearTicks();
    host->queueTicks(CPUTicks{1030, 1010, 1059, 1001}); // no tick passes in the CPU window
    auto service = makeService();
    const auto outcome = testsupport::runTask(service->scan());

    // With no load, none of the sampling values from 0.535 to 0.815 appear, and progress goes from
    // 0.50 straight to 0.85.
    expectProgress(progress, {0.0, 0.10, 0.20, 0.35, 0.50, 0.85, 1.0});
    const PerformanceScanData* data = outcome.result.data.performance();
    ASSERT_TRUE(data);
    // Each missing reading gives its fallback: Unknown status, empty memory and CPU reports, and
    // no battery.
    EXPECT_EQ(data->diskHealth.SMARTStatus, "Unknown");
    EXPECT_EQ(data->ramLoad, RAMReport::empty());
    EXPECT_EQ(data->CPUReport, PerformanceScanData::empty().CPUReport);
    EXPECT_FALSE(data->batteryHealth);
    // The payload leaves out each report that could not be read.
    EXPECT_FALSE(outcome.payload.CPUReport);
    EXPECT_FALSE(outcome.payload.batteryHealthReport);
}

TEST_F(PerformanceServiceTest, TheStoredScanLendsItsPurgeFigures)
{
    PerformanceScanData previous = PerformanceScanData::empty();
    previous.ramLoad.lastPurgeDate = Date::fromUnixSeconds(1'790'000'000);
    previous.ramLoad.wasSkipped = false;
    // Through the real history file in the temporary home.
    const auto storage = DashboardStorageService::makeDefault();
    testsupport::runTask(storage->scanHistoryStorage().save(ScanResult{
        Date::fromUnixSeconds(1'790'000'100),
        {StepResult{DashboardMainStep::performance, StepState::completed, ScanStepData(previous)}}}));
    // historyLoader reads the saved scan back, and its purge date and skipped flag carry over into
    // the new memory report.
    auto service = makeService(PerformanceService::historyLoader(storage));
    LogCapture log;
    const auto outcome = testsupport::runTask(service->scan());
    const PerformanceScanData* data = outcome.result.data.performance();
    ASSERT_TRUE(data);
    EXPECT_EQ(data->ramLoad.lastPurgeDate, previous.ramLoad.lastPurgeDate);
    EXPECT_EQ(data->ramLoad.wasSkipped, false);
    EXPECT_TRUE(log.contains(QStringLiteral("Loaded last scan at ")));
}

TEST_F(PerformanceServiceTest, ASMARTFailureFailsTheScan)
{
    disk->fails = true;
    auto service = makeService();
    LogCapture log;
    // The disk reader's launch error reaches the caller unchanged, and the failure is logged with
    // its message.
    EXPECT_THROW(testsupport::runTask(service->scan()), platform::SmartToolLaunchError);
    EXPECT_TRUE(log.contains(QStringLiteral("❌ Scan Failed: could not start smartctl")));
    // The scan task is no longer active after the failure.
    EXPECT_FALSE(service->scanTask().isActive());
}

// A cancelled scan that sampled on would write its progress over that of the
// scan started after it: the sampling stops at the cancel.
TEST_F(PerformanceServiceTest, CancellingDuringSamplingEndsTheScanAtOnce)
{
    auto service = makeService();
    auto cancelOnce = service->progressPublisher().subscribe([&](double value) {
        // 0.605 is the third sampling step; the cancel must stop the sampling before the fourth.
        if (value > 0.6 && value < 0.61)
            service->cancelScan();
    });
    LogCapture log;
    EXPECT_THROW(testsupport::runTask(service->scan()), CancellationError);
    EXPECT_NEAR(progress.back(), 0.605, 1e-9) << "no second of sampling after the cancel";
    // The battery is read after sampling, so no call means the scan never got past the sampling.
    EXPECT_EQ(battery->calls, 0);
    EXPECT_TRUE(log.contains(QStringLiteral("User tapped cancel")));
    EXPECT_TRUE(log.contains(QStringLiteral("Task.cancel() caught in service")));
    EXPECT_FALSE(service->scanTask().isActive());
}

TEST_F(PerformanceServiceTest, CancellingDuringTheLoadWindowEndsTheScanAtOnce)
{
    // A 60 s window that only the cancel can cut short.
    cpuLoadWindow = 60s;
    auto service = makeService();
    // Cancelled once the window is open: the memory step (0.35) is done.
    auto cancelInWindow = service->progressPublisher().subscribe([&](double value) {
        if (value > 0.34 && value < 0.36)
            QTimer::singleShot(0ms, [&] { service->cancelScan(); });
    });
    const testsupport::LoadAdjustedStopwatch stopwatch;
    EXPECT_THROW(testsupport::runTask(service->scan()), CancellationError);
    EXPECT_LT(stopwatch.elapsed(), 30s) << "the 60 s window must end on the cancel";
    EXPECT_NEAR(progress.back(), 0.35, 1e-9);
    EXPECT_EQ(battery->calls, 0);
}

StepResult storedPerformanceResult()
{
    // A completed stored performance result with a Verified disk, a purge date and freed set to
    // 77, for fixes that start from a previous scan.
    PerformanceScanData data = PerformanceScanData::empty();
    data.diskHealth = DiskHealthReport{0, "Verified"};
    data.ramLoad.lastPurgeDate = Date::fromUnixSeconds(1'790'000'000);
    data.ramLoad.freed = 77;
    return StepResult{DashboardMainStep::performance, StepState::completed, ScanStepData(data)};
}

PerformanceFixPayload samplePayload()
{
    // A fix payload with one startup entry and a disk report, but no CPU or battery report.
    PerformanceFixPayload payload;
    StartupEntry entry;
    entry.id = Uuid::random();
    entry.name = "Sync";
    entry.path = "/home/a/.config/autostart/sync.desktop";
    entry.firstSeen = entry.lastSeen = Date::fromUnixSeconds(1'790'000'000);
    payload.startupEntries = {entry};
    payload.diskHealthReport = DiskHealthReport{0, "Verified"};
    return payload;
}

TEST_F(PerformanceServiceTest, ManualFixOnlyRefreshesTheMemoryFigures)
{
    auto service = makeService();
    progress.clear();
    const PerformanceFixPayload payload = samplePayload();
    // Manual mode with a stored result reads only the memory figures again.
    const auto outcome = testsupport::runTask(service->fix(payload, GrandScanFixMode::manual, storedPerformanceResult()));
    expectProgress(progress, {0.95, 0.98, 1.0}); // from 0, which is not repeated
    EXPECT_EQ(outcome.payload, payload);
    const PerformanceScanData* data = outcome.result.data.performance();
    ASSERT_TRUE(data);
    EXPECT_EQ(data->diskHealth.SMARTStatus, "Verified");
    // The total is read again, while reclaimable is 0 and freed is cleared. The stored disk status
    // and purge date are kept.
    EXPECT_EQ(data->ramLoad.total, 16 * kGiB);
    EXPECT_EQ(data->ramLoad.reclaimable, 0u);
    EXPECT_FALSE(data->ramLoad.freed);
    EXPECT_EQ(data->ramLoad.wasSkipped, true);
    EXPECT_EQ(data->ramLoad.lastPurgeDate, Date::fromUnixSeconds(1'790'000'000));
    EXPECT_FALSE(ram->lastPurgeDate()) << "manual mode purges nothing";
}

TEST_F(PerformanceServiceTest, AutomaticFixPurgesAndMapsItsProgress)
{
    auto service = makeService();
    // When allocation reaches 100 %, 300 MiB more memory is free, which the purge then reports as
    // freed.
    auto grow = ram->allocationProgressPublisher().subscribe([this](int percent) {
        if (percent == 100)
            host->changeMemory([](auto& memory) { memory.free += 300 * kMiB; });
    });
    progress.clear();
    // Taken before the fix, so the new purge date can be checked as no earlier.
    const Date before = Date::now();
    const auto outcome = testsupport::runTask(service->fix(samplePayload(), GrandScanFixMode::automatic, storedPerformanceResult()));
    // 25 MiB in chunks of 10, 10, 5: 40 %, 80 %, 100 % mapped onto 5…95 %.
    // 0.9 + 0.05 is a hair above 0.95, so the fixed 0.95 after the purge is a new value.
    expectProgress(progress, {0.05, 0.41, 0.77, 0.95, 0.95, 0.98, 1.0});
    const PerformanceScanData* data = outcome.result.data.performance();
    ASSERT_TRUE(data);
    EXPECT_EQ(data->ramLoad.freed, 300 * kMiB);
    EXPECT_EQ(data->ramLoad.wasSkipped, false);
    ASSERT_TRUE(data->ramLoad.lastPurgeDate);
    EXPECT_GE(*data->ramLoad.lastPurgeDate, before);
    // A purge has just run, so the optimiser refuses another.
    EXPECT_FALSE(ram->canPurge());

    // Within the hour the next automatic fix shows the simulated ramp instead.
    progress.clear();
    // No stored result this time, so the data starts from the empty scan data.
    const auto skipped = testsupport::runTask(service->fix(samplePayload(), GrandScanFixMode::automatic));
    // Nineteen steps of 0.05 after the starting 0, up to 0.95, then the fixed 0.98 and 1.0.
    std::vector<double> ramp{0.0};
    for (int step = 1; step <= 19; ++step)
        ramp.push_back(step * 0.05);
    ramp.push_back(0.98);
    ramp.push_back(1.0);
    expectProgress(progress, ramp);
    const PerformanceScanData* skippedData = skipped.result.data.performance();
    ASSERT_TRUE(skippedData);
    EXPECT_EQ(skippedData->ramLoad.wasSkipped, true);
    EXPECT_FALSE(skippedData->ramLoad.freed);
    EXPECT_FALSE(skippedData->ramLoad.lastPurgeDate) << "no stored scan: the empty data's date";
    EXPECT_TRUE(skippedData->startupItems.empty());
    EXPECT_EQ(skippedData->diskHealth.SMARTStatus, "SMARTStatus__empty");
}

// A purge that could not run (nothing may be purged, or swapping could not
// be watched) freed nothing and set no date: the fix records it as skipped,
// keeps the stored date, and the next fix may purge.
TEST_F(PerformanceServiceTest, APurgeThatDidNotRunIsRecordedAsSkipped)
{
    // Each case removes one condition a purge needs: a non-zero bound, or readable swap activity.
    struct Case {
        const char* why;
        uint64_t bound;
        std::optional<platform::SwapActivity> swap;
    } const cases[] = {
        {"a bound of nothing", 0, platform::SwapActivity{7, 1000}},
        {"swap counters unreadable on a machine with swap", 25 * kMiB, std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.why);
        // Set before makeService, which reads both.
        purgeBound = c.bound;
        host->setSwapActivity(c.swap);
        auto service = makeService();
        LogCapture log;
        const auto outcome = testsupport::runTask(
            service->fix(samplePayload(), GrandScanFixMode::automatic, storedPerformanceResult()));
        EXPECT_EQ(outcome.result.state, StepState::completed);
        const PerformanceScanData* data = outcome.result.data.performance();
        ASSERT_TRUE(data);
        EXPECT_TRUE(data->ramLoad.wasSkipped);
        EXPECT_FALSE(data->ramLoad.freed);
        EXPECT_EQ(data->ramLoad.lastPurgeDate, Date::fromUnixSeconds(1'790'000'000));
        EXPECT_FALSE(log.contains(QStringLiteral("Auto optimization triggered")));
        EXPECT_TRUE(log.contains(QStringLiteral("No (skipped)"))) << log.messages().join(u'\n').toStdString();
        // canPurge stays true, so a later fix may still purge.
        EXPECT_TRUE(ram->canPurge());
    }
}

// Caps this process's address space a little above what it maps now, for
// the object's lifetime.
class AddressSpaceCap {
public:
    // Saves the current limits for the destructor and reads VmSize, given in kB, hence the × 1024.
    // It then sets the soft limit to that size plus headroom and keeps the hard limit.
    explicit AddressSpaceCap(uint64_t headroom)
    {
        ::getrlimit(RLIMIT_AS, &m_previous);
        std::ifstream status("/proc/self/status");
        uint64_t mapped = 0;
        for (std::string line; std::getline(status, line);)
            if (line.rfind("VmSize:", 0) == 0)
                mapped = std::stoull(line.substr(7)) * 1024;
        const struct rlimit capped {mapped + headroom, m_previous.rlim_max};
        ::setrlimit(RLIMIT_AS, &capped);
    }
    // Restores the saved limits. Copying is deleted so they are restored exactly once.
    ~AddressSpaceCap() { ::setrlimit(RLIMIT_AS, &m_previous); }
    AddressSpaceCap(const AddressSpaceCap&) = delete;
    AddressSpaceCap& operator=(const AddressSpaceCap&) = delete;

private:
    struct rlimit m_previous {};
};

// The purge's block could not be reserved: the memory the fix was to free
// is still taken, so the fix fails rather than reporting a purge.
TEST_F(PerformanceServiceTest, AFixWhosePurgeCouldNotReserveItsMemoryFails)
{
    // A 4 GiB purge cannot fit in 256 MiB of headroom.
    purgeBound = 4 * kGiB;
    auto service = makeService();
    LogCapture log;
    {
        // The cap is lifted when the block ends, before the log is checked.
        const AddressSpaceCap cap(256 * kMiB);
        EXPECT_THROW(testsupport::runTask(
                         service->fix(samplePayload(), GrandScanFixMode::automatic, storedPerformanceResult())),
                     std::runtime_error);
    }
    EXPECT_TRUE(log.contains(QStringLiteral("failed with code 12"))) << log.messages().join(u'\n').toStdString();
    // A purge that failed sets no date and leaves purging allowed.
    EXPECT_FALSE(ram->lastPurgeDate());
    EXPECT_TRUE(ram->canPurge());
}

TEST_F(PerformanceServiceTest, ACancelDuringTheRampDoesNotStopTheFix)
{
    auto service = makeService();
    // 0.5 is the tenth ramp step.
    auto cancelOnce = service->progressPublisher().subscribe([&](double value) {
        if (value > 0.5 && value < 0.51)
            service->cancelFix();
    });
    // Make the optimiser refuse, so the fix takes the ramp.
    auto first = ram->purgeMemory(RAMOptimizingService::kManualPurgeBytes);
    // The fix ignores cancelFix during the ramp and still completes.
    const auto outcome = testsupport::runTask(service->fix(samplePayload(), GrandScanFixMode::automatic));
    EXPECT_EQ(outcome.result.state, StepState::completed);
    EXPECT_NEAR(progress.back(), 1.0, 1e-9);
    // The held purge is run to its end before the test returns.
    testsupport::runTask(std::move(first));
}

TEST(PerformanceFixPayloadTest, JsonRoundTripAndRequiredMembers)
{
    PerformanceFixPayload payload = samplePayload();
    // Every optional report is filled so each one makes the round trip.
    payload.CPUReport = CPUReport{0.3, 0.1, 0.59, 0.01, 0.41, 1, {ProcessCPUInfo{10, "encoder", "alice", 30.0}}};
    payload.batteryHealthReport = BatteryHealthReport::fromReadings(BatteryReadings{150, 1000, 4500, 5000, 3000, false, 3062});
    const nlohmann::json json = payload;
    PerformanceFixPayload decoded = json.get<PerformanceFixPayload>();
    ASSERT_EQ(decoded.startupEntries.size(), 1u);
    EXPECT_EQ(decoded.CPUReport, payload.CPUReport);
    EXPECT_EQ(decoded.diskHealthReport, payload.diskHealthReport);
    EXPECT_EQ(decoded.batteryHealthReport, payload.batteryHealthReport);
    EXPECT_EQ(decoded.startupEntries[0].path, payload.startupEntries[0].path);

    // Members other than startupEntries may be absent, and an unknown member is ignored.
    const auto minimal = nlohmann::json::parse(R"({"startupEntries": [], "extra": 1})").get<PerformanceFixPayload>();
    EXPECT_FALSE(minimal.CPUReport);
    EXPECT_FALSE(minimal.diskHealthReport);
    EXPECT_FALSE(minimal.batteryHealthReport);
    // Without startupEntries the decode throws, even when CPUReport is present.
    EXPECT_ANY_THROW(nlohmann::json::parse(R"({"CPUReport": null})").get<PerformanceFixPayload>());
}

} // namespace
