/*
 * Tests the CPU side of the performance monitor against fake host, process and thermal readers. It
 * covers the tick arithmetic that turns two cumulative counter readings into a load or a
 * percentage, and the one-shot load reading. It also covers the usage, thermal and process-list
 * loops, which publish through subscriptions, and the timed sampling that finds heavy processes.
 * Every service is built from a Fixture whose fakes are filled before construction, because queued
 * tick readings are consumed one per call. Loops are driven by the Qt event loop through
 * waitUntil, and the sampling task by runTask, with a callback that receives the elapsed share of
 * the window as a percentage.
 */
#include "support/fakes/MonitorFakes.h"

#include "performance/CPUOptimizingService.h"
#include "performance/CPUTickArithmetic.h"
#include "shared/async/CancellationError.h"
#include "support/QtTestLoop.h"

#include <QTimer>

#include <gtest/gtest.h>

using namespace std::chrono_literals;
using platform::CPUTicks;

namespace {

// The fakes are held as shared pointers so a test can fill or even replace one after the Fixture
// exists, and readers() still hands the service whichever instance is current at that moment.
struct Fixture {
    std::shared_ptr<FakeHostStatistics> host = std::make_shared<FakeHostStatistics>();
    std::shared_ptr<FakeProcessTable> processes = std::make_shared<FakeProcessTable>();
    std::shared_ptr<FakeThermalState> thermal = std::make_shared<FakeThermalState>();

    // Accounts and the process signaller are created fresh on each call, so no test keeps a handle
    // on them.
    CPUOptimizingService::Readers readers()
    {
        return {host, processes, std::make_shared<FakeAccounts>(), thermal,
                std::make_shared<platform::ProcessSignaller>()};
    }
};

// One row of the percentage table. Ticks are given as user, system, idle, nice, as the load test's
// expectations show. The expected value is the non-idle share, or nullopt when no tick passed.
struct UsageCase {
    const char* name;
    CPUTicks previous;
    CPUTicks current;
    std::optional<int> expected;
};

class UsagePercentageTest : public testing::TestWithParam<UsageCase> {};

TEST_P(UsagePercentageTest, IsTheNonIdleShareOfTheTicks)
{
    // usagePercentage takes the current reading first. For typical, 30 + 10 + 1 non-idle ticks out
    // of 100 give 41. For halfRoundsUp, 1 busy tick of 200 is 0.5 %, which becomes 1.
    EXPECT_EQ(CPUTickArithmetic::usagePercentage(GetParam().current, GetParam().previous), GetParam().expected);
}

// Each case is named after its name field, so a failure says which row broke. In wrappedCounter
// the user delta of 46 plus 54 idle makes exactly 100 ticks, so the share equals the user delta.
INSTANTIATE_TEST_SUITE_P(
    Cases, UsagePercentageTest,
    testing::Values(UsageCase{"typical", {0, 0, 0, 0}, {30, 10, 59, 1}, 41},
                    UsageCase{"fromAnyBaseline", {100, 100, 100, 100}, {130, 110, 159, 101}, 41},
                    // 0.5 rounds away from zero.
                    UsageCase{"halfRoundsUp", {0, 0, 0, 0}, {1, 0, 199, 0}, 1},
                    UsageCase{"allIdle", {0, 0, 0, 0}, {0, 0, 10, 0}, 0},
                    UsageCase{"noTicks", {5, 5, 5, 5}, {5, 5, 5, 5}, std::nullopt},
                    // The user counter passed 2^32: 0xFFFFFFF0 → 0x0000001E is 46 ticks.
                    UsageCase{"wrappedCounter", {0xFFFFFFF0u, 0, 0, 0}, {0x1Eu, 0, 54, 0}, 46}),
    [](const auto& info) { return std::string(info.param.name); });

// Each currentCPULoad call takes the next queued reading and measures against the baseline. The
// very first call has no baseline, so it can only set one.
TEST(CPUOptimizingServiceTest, CurrentLoadMeasuresFromThePreviousReading)
{
    Fixture fixture;
    fixture.host->queueTicks(CPUTicks{1000, 500, 9000, 20});
    fixture.host->queueTicks(CPUTicks{1030, 510, 9059, 21});
    fixture.host->queueTicks(CPUTicks{1030, 510, 9059, 21});
    fixture.host->queueTicks(CPUTicks{1040, 510, 9059, 21});
    CPUOptimizingService service(fixture.readers());

    EXPECT_FALSE(service.currentCPULoad()) << "the first reading only opens the window";
    const auto load = service.currentCPULoad();
    ASSERT_TRUE(load);
    // The second reading minus the first: 1030 − 1000, 510 − 500, 9059 − 9000 and 21 − 20.
    EXPECT_EQ(load->user, 30u);
    EXPECT_EQ(load->system, 10u);
    EXPECT_EQ(load->idle, 59u);
    EXPECT_EQ(load->nice, 1u);
    EXPECT_EQ(load->numOfCPUs, 8u);
    // The third reading repeats the second, so every delta is zero and no load is returned.
    EXPECT_FALSE(service.currentCPULoad()) << "no tick passed";
    // The fourth reading differs from the baseline only in user ticks, 1040 − 1030.
    const auto next = service.currentCPULoad();
    ASSERT_TRUE(next);
    EXPECT_EQ(next->user, 10u) << "the baseline stayed at the last reading that had ticks";
}

TEST(CPUOptimizingServiceTest, LoadAcrossAWrappedCounter)
{
    Fixture fixture;
    fixture.host->queueTicks(CPUTicks{0xFFFFFFFFu, 0xFFFFFFF0u, 7, 0});
    fixture.host->queueTicks(CPUTicks{9, 0x10u, 17, 0});
    // The first call only opens the window; the second measures across the wrap.
    CPUOptimizingService service(fixture.readers());
    (void)service.currentCPULoad();
    const auto load = service.currentCPULoad();
    ASSERT_TRUE(load);
    // User goes 0xFFFFFFFF → 9, which is 1 + 9 = 10 ticks. System goes 0xFFFFFFF0 → 0x10, which is
    // 16 + 16 = 0x20. Idle goes 7 → 17, which is 10.
    EXPECT_EQ(load->user, 10u);
    EXPECT_EQ(load->system, 0x20u);
    EXPECT_EQ(load->idle, 10u);
}

TEST(CPUOptimizingServiceTest, UsageLoopPublishesFromItsSecondTurn)
{
    Fixture fixture;
    fixture.host->queueTicks(CPUTicks{0, 0, 0, 0});
    fixture.host->queueTicks(CPUTicks{30, 10, 59, 1});
    CPUOptimizingService service(fixture.readers());
    std::vector<int> published;
    // Only values published after subscribing are collected, so the publisher's starting value is
    // never mistaken for a measurement.
    auto subscription = service.cpuUsagePercentage().subscribe([&](int value) { published.push_back(value); },
                                                               PublishedStart::WithLaterValuesOnly);
    // With two queued readings, the first turn only sets the baseline. The second turn publishes
    // 41, from deltas of 30, 10, 59 and 1.
    service.startCPUUsagePercentageMonitoring(5ms);
    ASSERT_TRUE(testsupport::waitUntil([&] { return !published.empty(); }));
    EXPECT_EQ(published.front(), 41);
    // The publisher also keeps the last published value.
    EXPECT_EQ(service.cpuUsagePercentage().value(), 41);
}

TEST(CPUOptimizingServiceTest, ThermalLoopPublishesOnlyChanges)
{
    Fixture fixture;
    // The fake hands out these states in order, one per reading.
    fixture.thermal = std::make_shared<FakeThermalState>(std::vector<std::optional<platform::ThermalState>>{
        platform::ThermalState::nominal, platform::ThermalState::nominal, platform::ThermalState::serious,
        platform::ThermalState::serious, platform::ThermalState::fair});
    CPUOptimizingService service(fixture.readers());
    std::vector<platform::ThermalState> published;
    auto subscription = service.cpuThermalState().subscribe([&](auto state) { published.push_back(state); },
                                                            PublishedStart::WithLaterValuesOnly);
    service.startCPUTemperatureMonitoring(2ms);
    // Waiting for seven readings lets the loop get past all five listed states.
    ASSERT_TRUE(testsupport::waitUntil([&] { return fixture.thermal->readings() >= 7; }));
    // Neither nominal reading is published, and the second serious is not a change, so only two
    // values appear.
    EXPECT_EQ(published, (std::vector{platform::ThermalState::serious, platform::ThermalState::fair}));
}

// A machine whose sensors cannot be read (most virtual machines) runs nominal.
TEST(CPUOptimizingServiceTest, ThermalLoopTakesNoReadingAsNominal)
{
    Fixture fixture;
    fixture.thermal = std::make_shared<FakeThermalState>(
        std::vector<std::optional<platform::ThermalState>>{platform::ThermalState::serious, std::nullopt});
    CPUOptimizingService service(fixture.readers());
    std::vector<platform::ThermalState> published;
    auto subscription = service.cpuThermalState().subscribe([&](auto state) { published.push_back(state); },
                                                            PublishedStart::WithLaterValuesOnly);
    service.startCPUTemperatureMonitoring(2ms);
    ASSERT_TRUE(testsupport::waitUntil([&] { return fixture.thermal->readings() >= 4; }));
    // The missing reading that follows serious is published as nominal, because it is a change
    // from serious.
    EXPECT_EQ(published, (std::vector{platform::ThermalState::serious, platform::ThermalState::nominal}));
}

class HeavyProcessTest : public testing::Test {
protected:
    // Eight processors, so usage is a share of eight. Four processes belong to uid 1000 and one to
    // uid 1001. Each record carries pid, name, uid and CPU seconds; pid 13 also has a further
    // value that advanceProcesses changes.
    void SetUp() override
    {
        fixture.host->setProcessorCount(8);
        fixture.processes->set(processRecord(10, "encoder", 1000, 100.0));
        fixture.processes->set(processRecord(11, "editor", 1000, 5.0));
        fixture.processes->set(processRecord(12, "backup", 1001, 0.0));
        fixture.processes->set(processRecord(13, "restarted", 1000, 0.0, 100));
        fixture.processes->set(processRecord(14, "leaving", 1000, 0.0));
    }

    // What happened during the sampling window, applied when the last second ends.
    void advanceProcesses()
    {
        fixture.processes->set(processRecord(10, "encoder", 1000, 120.0)); // 20 s over 10 s on 8 CPUs: 25 %
        fixture.processes->set(processRecord(11, "editor", 1000, 5.4));    // 0.5 %
        fixture.processes->set(processRecord(12, "backup", 1001, 80.0));   // another user's
        fixture.processes->set(processRecord(13, "restarted", 1000, 50.0, 900)); // a new process, same pid
        // Gone before the window ends, so it has no end reading.
        fixture.processes->remove(14);
        fixture.processes->set(processRecord(15, "newcomer", 1000, 30.0));  // not in the snapshot
    }

    Fixture fixture;
};

TEST_F(HeavyProcessTest, SamplesTheUsersProcessesOverTheWholeWindow)
{
    // A 0 ms second lets the ten sampling seconds of a 10 s window pass without waiting.
    CPUOptimizingService service(fixture.readers(), 0ms);
    std::vector<int> progress;
    // With a threshold of 0.1, both the encoder (25 %) and the editor (0.5 %) pass.
    // advanceProcesses runs at the last progress step, so the end reading sees what happened
    // during the window.
    const auto heavy = testsupport::runTask(service.highCPUConsumingProcesses(10s, 0.1, [&](int percent) {
        progress.push_back(percent);
        if (percent == 100)
            advanceProcesses();
    }));
    // One progress call per elapsed second of the ten-second window.
    EXPECT_EQ(progress, (std::vector<int>{10, 20, 30, 40, 50, 60, 70, 80, 90, 100}));
    // Backup is another user's, restarted is a different process, leaving vanished, and newcomer
    // had no start reading, so only two remain, with the encoder first.
    ASSERT_EQ(heavy.size(), 2u);
    EXPECT_EQ(heavy[0].pid, 10);
    EXPECT_EQ(heavy[0].name, "encoder");
    // The owner name is resolved from uid 1000 through the fake accounts.
    EXPECT_EQ(heavy[0].owner, "alice");
    EXPECT_DOUBLE_EQ(heavy[0].CPUUsage, 25.0);
    EXPECT_EQ(heavy[1].pid, 11);
    EXPECT_NEAR(heavy[1].CPUUsage, 0.5, 1e-9);
}

TEST_F(HeavyProcessTest, ACancelEndsTheSamplingAtOnce)
{
    // Both cases run the same sampling and differ only in the length of a sampling second.
    struct Case {
        const char* name;
        std::chrono::milliseconds second;
    };
    // Seconds of no length end before any wait; real ones are cut short.
    for (const Case& testCase : {Case{"instant seconds", 0ms}, Case{"one-minute seconds", 60s}}) {
        SCOPED_TRACE(testCase.name);
        CPUOptimizingService service(fixture.readers(), testCase.second);
        CancellationToken token;
        std::vector<int> progress;
        // Cancels from inside the progress callback once three seconds have been counted.
        const auto cancelAt30 = [&](int percent) {
            progress.push_back(percent);
            if (percent == 30)
                token.cancel();
        };
        // With minute-long seconds the callback would not run in time. Instead, a zero-delay timer
        // cancels through a copy of the token as soon as the event loop turns during the first
        // wait.
        if (testCase.second > 0ms)
            QTimer::singleShot(0ms, [token] { token.cancel(); });
        // Either way the task ends with CancellationError rather than returning a partial list.
        EXPECT_THROW(testsupport::runTask(service.highCPUConsumingProcesses(10s, 0.1, cancelAt30, token)),
                     CancellationError);
        // With instant seconds, counting stops at the cancel and no fourth second is reported.
        if (testCase.second == 0ms)
            EXPECT_EQ(progress, (std::vector<int>{10, 20, 30}));
        else
            EXPECT_TRUE(progress.empty()) << "cancelled within the first minute-long second";
    }
}

// A process is heavy by its share of the whole machine, or by keeping at
// least one whole processor busy, whatever the number of processors.
TEST(HeavyProcessRuleTest, ShareOfTheMachineOrOneWholeProcessor)
{
    struct Case {
        double busyProcessors;
        double processors;
        bool heavy;
    };
    const Case cases[] = {
        {2.4, 8, true},    // 30 % of the machine
        {2.39, 8, true},   // below 30 %, still more than one processor
        {1.0, 64, true},   // one processor pinned on a large machine
        {0.99, 64, false}, // neither
        {0.99, 2, true},   // half of a small machine
        {0.5, 2, false},   // 25 %, less than one processor
        {0.3, 1, true},    // 30 % of a single processor
        {0.29, 1, false},
        {0.0, 0, false},   // no processor count read
    };
    // isHeavy takes busy processors, not a percentage. A share equal to the threshold counts, as
    // the 2.4-of-8 and 0.3-of-1 rows show. With no processor count, nothing is heavy.
    for (const Case& testCase : cases)
        EXPECT_EQ(CPUOptimizingService::isHeavy(testCase.busyProcessors, testCase.processors, 30.0), testCase.heavy)
            << testCase.busyProcessors << " busy of " << testCase.processors;
}

TEST_F(HeavyProcessTest, ThresholdAndSignalsOnlyForListedProcesses)
{
    CPUOptimizingService service(fixture.readers(), 0ms);
    // The same window as the sampling test, now with a threshold of 30.
    const auto heavy = testsupport::runTask(service.highCPUConsumingProcesses(10s, 30.0, [&](int percent) {
        if (percent == 100)
            advanceProcesses();
    }));
    // 25 % of eight processors is below 30 %, but it is two processors kept
    // busy; the editor's 0.5 % is neither.
    ASSERT_EQ(heavy.size(), 1u);
    EXPECT_EQ(heavy[0].name, "encoder");
    EXPECT_DOUBLE_EQ(heavy[0].CPUUsage, 25.0);

    // A pid that the last sampling did not return is answered with processChanged.
    ProcessCPUInfo stranger{424242, "x", "alice", 90.0};
    EXPECT_EQ(service.terminateProcess(stranger), platform::ProcessSignaller::Outcome::processChanged);
    // pid 0 is refused as invalidProcessId.
    ProcessCPUInfo group{0, "x", "alice", 90.0};
    EXPECT_EQ(service.terminateProcess(group), platform::ProcessSignaller::Outcome::invalidProcessId);
}

TEST_F(HeavyProcessTest, ProcessListLoopKeepsOnlyTheUsersProcesses)
{
    CPUOptimizingService service(fixture.readers());
    std::vector<std::vector<ProcessCPUInfo>> lists;
    auto subscription = service.topProcessorConsumingProcesses().subscribe(
        [&](const auto& list) { lists.push_back(list); }, PublishedStart::WithLaterValuesOnly);
    // A 5 ms interval and a threshold of 0, so any process of the user qualifies.
    service.startCPUUsageMonitoring(5ms, 0.0);
    // Nothing advances here, so pids 10, 11, 13 and 14 all have a zero delta. Backup is left out
    // by its owner.
    ASSERT_TRUE(testsupport::waitUntil([&] { return !lists.empty(); }));
    for (const ProcessCPUInfo& process : lists.front())
        EXPECT_EQ(process.owner, "alice");
    EXPECT_EQ(lists.front().size(), 4u) << "every process of the user with a non-negative delta";
}

// The list costs a read of every process each turn, so it runs only between
// start and stop: its first list comes quickly even with a long interval,
// and a stopped loop lists nothing more and leaves no list behind.
TEST_F(HeavyProcessTest, ProcessListLoopRunsOnlyUntilStopped)
{
    CPUOptimizingService service(fixture.readers());
    // Building the service alone lists no processes.
    EXPECT_EQ(fixture.processes->listings(), 0);
    std::vector<std::vector<ProcessCPUInfo>> lists;
    auto subscription = service.topProcessorConsumingProcesses().subscribe(
        [&](const auto& list) { lists.push_back(list); }, PublishedStart::WithLaterValuesOnly);
    // An hour between turns; the first list must still arrive within the first-list window.
    service.startCPUUsageMonitoring(1h, 0.0);
    EXPECT_TRUE(service.isMonitoringCPUUsage());
    ASSERT_TRUE(testsupport::waitUntil([&] { return !lists.empty(); })) << "the first list comes early";
    EXPECT_FALSE(lists.back().empty());

    // Stopping publishes an empty list and drops the list that terminateProcess checks against.
    service.stopCPUUsageMonitoring();
    EXPECT_FALSE(service.isMonitoringCPUUsage());
    EXPECT_TRUE(lists.back().empty()) << "a list nobody watches is not kept";
    ProcessCPUInfo listed{10, "encoder", "alice", 0.0};
    // The encoder was listed before the stop, yet it is now answered with processChanged because
    // the list was dropped.
    EXPECT_EQ(service.terminateProcess(listed), platform::ProcessSignaller::Outcome::processChanged);

    const int listingsWhenStopped = fixture.processes->listings();
    const auto listsWhenStopped = lists.size();
    // Runs the event loop for twice the first-list window plus 100 ms, long enough for any early
    // turn to have fired.
    testsupport::processEventsFor(2 * CPUOptimizingService::kFirstListWindow + 100ms);
    EXPECT_EQ(fixture.processes->listings(), listingsWhenStopped);
    EXPECT_EQ(lists.size(), listsWhenStopped);
}

// Each turn compares with the previous turn's reading: the table is listed
// once a turn, and usage spans the time between two readings.
TEST_F(HeavyProcessTest, ProcessListLoopReadsEachProcessOnceATurn)
{
    CPUOptimizingService service(fixture.readers());
    int turns = 0;
    auto subscription = service.topProcessorConsumingProcesses().subscribe([&](const auto&) { ++turns; },
                                                                           PublishedStart::WithLaterValuesOnly);
    service.startCPUUsageMonitoring(20ms, 0.0);
    // Five turns give a count large enough to catch a loop that lists more than once per turn.
    ASSERT_TRUE(testsupport::waitUntil([&] { return turns >= 5; }));
    const int turnsSeen = turns;
    const int listings = fixture.processes->listings();
    service.stopCPUUsageMonitoring();
    // One reading before the first turn, then one per turn.
    EXPECT_LE(listings, turnsSeen + 1);
}

} // namespace
