/*
 * Runs FixEngine against fake area services and real stores in a temporary home, with a recording
 * coordinator that captures statuses, step-state events, progress and results. Each test seeds
 * payloads, and sometimes scan history, then starts a fix and waits on the Qt loop until isFixing
 * turns false. It then checks what each fake service received and what the stores hold. Covered
 * are skipped areas, failures confined to one area, cancellation, a repeated start, clamped and
 * deduplicated progress, and a cancelled run that must not disturb the one after it.
 */
#include "EngineTestFixture.h"

#include "engine/FixEngine.h"

using Area = DashboardMainStep;

namespace {

// A payload with one junk group of count 3; tests compare it with what the cleanup fake received
// to show the stored payload is passed through.
CleanupFixPayload cleanupPayloadWithJunk()
{
    CleanupFixPayload payload;
    GroupedCleanupSnapshot::Group group;
    group.id = "systemCaches";
    group.count = 3;
    payload.junk.push_back(group);
    return payload;
}

} // namespace

class FixEngineTest : public EngineTestBase {
public:
    // With cleanupOnly the engine gets null performance and security services, so those areas take
    // the missing-service path. The coordinator is attached before any start.
    std::shared_ptr<FixEngine> makeEngine(bool cleanupOnly = false)
    {
        auto engine = FixEngine::create(storage, cleanup, cleanupOnly ? nullptr : performance,
                                        cleanupOnly ? nullptr : security);
        engine->setCoordinator(&coordinator);
        return engine;
    }

    // Blocks until the save is done, so the payload is stored before the engine reads it.
    void savePayload(FixPayloadDraft payload, Area area) { testsupport::runTask(payloads->save(std::move(payload), area)); }

    void storeAllPayloads()
    {
        savePayload(cleanupPayloadWithJunk(), Area::cleanup);
        savePayload(PerformanceFixPayload{}, Area::performance);
        savePayload(SecurityFixPayload{}, Area::security);
    }

    // Waits for the startFix task, then spins the loop until the engine stops fixing. An ASSERT
    // failure returns from this helper only, but the test is still marked failed.
    void fixToEnd(FixEngine& engine, std::optional<std::vector<Area>> steps = std::nullopt,
                  GrandScanFixMode mode = GrandScanFixMode::automatic, std::optional<CleanupFixScope> scope = {},
                  std::optional<CleanupDeletionSelection> selection = {})
    {
        testsupport::runTask(engine.startFix(std::move(steps), mode, std::move(scope), std::move(selection)));
        ASSERT_TRUE(testsupport::waitUntil([&] { return !engine.isFixing(); }));
    }
};

TEST_F(FixEngineTest, WithoutPayloadsEveryAreaIsSkippedAndTheFixCompletes)
{
    auto engine = makeEngine();
    // An empty step list still runs all three areas, in the order cleanup, performance, security,
    // as the expected events show.
    fixToEnd(*engine, std::vector<Area>{});
    EXPECT_EQ(coordinator.statuses, (std::vector{ActionStatus::fixing, ActionStatus::fixCompleted}));
    EXPECT_EQ(coordinator.stateEvents(),
              (QStringList{"Fix_Cleanup inProgress", "Fix_Cleanup skipped", "Fix_Performance inProgress",
                           "Fix_Performance skipped", "Fix_Security inProgress", "Fix_Security skipped"}));
    EXPECT_TRUE(logged("🔄 [FixEngine] Initialized step progress to 0% for all steps"));
    EXPECT_TRUE(logs.contains("DashboardFixProcess — Total Summary"));
    EXPECT_EQ(cleanup->fixCalls + performance->fixCalls + security->fixCalls, 0);
}

TEST_F(FixEngineTest, AnEmptyCleanupPayloadIsSkippedWhateverTheScope)
{
    // An empty cleanup payload is skipped even though a scope and a selection are given, and the
    // service is never called.
    savePayload(CleanupFixPayload{}, Area::cleanup);
    auto engine = makeEngine();
    fixToEnd(*engine, std::vector{Area::cleanup}, GrandScanFixMode::manual,
             CleanupFixScope::only({CleanupSubStepId::junkFiles}), CleanupDeletionSelection{});
    EXPECT_EQ(coordinator.stateEvents(), (QStringList{"Fix_Cleanup inProgress", "Fix_Cleanup skipped"}));
    EXPECT_EQ(cleanup->fixCalls, 0);
}

TEST_F(FixEngineTest, FixesEachAreaWithItsIntentAndKeepsWhatComesBack)
{
    // History holds a completed cleanup entry and a failed performance entry; security has none.
    const ScanResult scan{Date(5000.25),
                          {StepResult{Area::cleanup, StepState::completed, CleanupScanData{}},
                           StepResult{Area::performance, StepState::failed, ScanStepData::emptyData(Area::performance)}}};
    testsupport::runTask(history->save(scan));
    storeAllPayloads();
    SecurityFixPayload returned;
    returned.fixedThreatsCount = 4;
    // The security fake returns this payload and result, which the engine must store back.
    security->fixPayload = returned;
    security->fixResult.data = SecurityScanData{4, 4};

    auto engine = makeEngine();
    const auto scope = CleanupFixScope::only({CleanupSubStepId::junkFiles});
    // std::nullopt steps runs every area.
    fixToEnd(*engine, std::nullopt, GrandScanFixMode::automatic, scope, std::nullopt);

    EXPECT_EQ(coordinator.statuses.back(), ActionStatus::fixCompleted);
    EXPECT_EQ(cleanup->lastScope, scope);
    // An absent selection reaches the service as absent.
    EXPECT_FALSE(cleanup->lastSelection);
    EXPECT_EQ(cleanup->lastFixPayload, cleanupPayloadWithJunk());
    ASSERT_TRUE(performance->lastScanResult);
    // The outer optional shows the fake was called. The inner one carries the history entry,
    // handed over even though it failed.
    ASSERT_TRUE(*performance->lastScanResult) << "the failed performance entry is handed over too";
    EXPECT_EQ((*performance->lastScanResult)->state, StepState::failed);
    EXPECT_EQ(security->lastMode, GrandScanFixMode::automatic);

    // The payload stored under security is the one the service returned, with 4 fixed threats.
    const auto stored = storedPayload(Area::security);
    ASSERT_TRUE(stored && stored->security());
    EXPECT_EQ(stored->security()->fixedThreatsCount, 4);

    const auto record = storedHistory();
    ASSERT_TRUE(record);
    EXPECT_EQ(record->timestamp, scan.timestamp);
    // Cleanup stays at index 0 and performance is replaced in place at index 1. Security had no
    // entry, so its result is appended at index 2, making 3.
    ASSERT_EQ(record->steps.size(), 3u) << "the security fix result is appended";
    EXPECT_EQ(record->steps[1].state, StepState::completed) << "the performance fix replaced its scan entry";
    EXPECT_EQ(record->steps[2].data, ScanStepData(SecurityScanData{4, 4}));
    // The coordinator received one result per area.
    EXPECT_EQ(coordinator.results.size(), 3u);
}

TEST_F(FixEngineTest, WithoutHistoryThePerformanceFixGetsNoScanResultAndNoFileAppears)
{
    savePayload(PerformanceFixPayload{}, Area::performance);
    auto engine = makeEngine();
    fixToEnd(*engine, std::vector{Area::performance});
    ASSERT_TRUE(performance->lastScanResult);
    // Without history the performance fake is called with an empty inner optional, and no history
    // file is created.
    EXPECT_FALSE(*performance->lastScanResult);
    EXPECT_FALSE(QFile::exists(historyPath()));
    EXPECT_EQ(coordinator.stateEvents(), (QStringList{"Fix_Performance inProgress", "Fix_Performance completed"}));
}

TEST_F(FixEngineTest, WrongPayloadsMissingServicesAndServiceErrorsFailOnlyTheirArea)
{
    struct Case {
        const char* name;
        bool cleanupOnly;
        std::function<void(FixEngineTest&)> arrange;
        QStringList expectedStates;
    };
    const std::vector<Case> cases{
        {"security payload under the performance key", false,
         [](FixEngineTest& t) {
             // A security payload stored under the performance key fails performance; security
             // still completes.
             t.savePayload(SecurityFixPayload{}, Area::performance);
             t.savePayload(SecurityFixPayload{}, Area::security);
         },
         {"Fix_Performance inProgress", "Fix_Performance failed", "Fix_Security inProgress", "Fix_Security completed"}},
        {"cleanup-only engine with payloads", true,
         [](FixEngineTest& t) {
             // With null services, areas that have payloads fail.
             t.savePayload(PerformanceFixPayload{}, Area::performance);
             t.savePayload(SecurityFixPayload{}, Area::security);
         },
         {"Fix_Performance inProgress", "Fix_Performance failed", "Fix_Security inProgress", "Fix_Security failed"}},
        {"cleanup-only engine without payloads", true, [](FixEngineTest&) {},
         {"Fix_Performance inProgress", "Fix_Performance skipped", "Fix_Security inProgress", "Fix_Security skipped"}},
        {"service error", false,
         [](FixEngineTest& t) {
             t.performance->fixBehaviour = FakeBehaviour::fail;
             t.savePayload(PerformanceFixPayload{}, Area::performance);
             t.savePayload(SecurityFixPayload{}, Area::security);
         },
         {"Fix_Performance inProgress", "Fix_Performance failed", "Fix_Security inProgress", "Fix_Security completed"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // State is reset between cases so each case's payloads, fake behaviour and events stand
        // alone.
        testsupport::runTask(payloads->clearAll());
        performance->fixBehaviour = FakeBehaviour::succeed;
        coordinator.events.clear();
        coordinator.statuses.clear();
        c.arrange(*this);
        auto engine = makeEngine(c.cleanupOnly);
        fixToEnd(*engine, std::vector{Area::performance, Area::security});
        EXPECT_EQ(coordinator.stateEvents(), c.expectedStates);
        // Every case still ends in fixCompleted, however many areas failed.
        EXPECT_EQ(coordinator.statuses.back(), ActionStatus::fixCompleted);
    }
}

TEST_F(FixEngineTest, CancelDuringCleanupFailsItAndStopsTheRun)
{
    storeAllPayloads();
    cleanup->fixBehaviour = FakeBehaviour::waitForCancel;
    auto engine = makeEngine();
    testsupport::runTask(engine->startFix(std::nullopt, GrandScanFixMode::automatic, std::nullopt, std::nullopt));
    // Cancels only once the cleanup fix is actually running.
    ASSERT_TRUE(testsupport::waitUntil([&] { return cleanup->fixCalls == 1; }));
    engine->cancelFix();
    // cancelFix clears the running flag and the step intents before returning; the canceled status
    // arrives later.
    EXPECT_FALSE(engine->isFixing());
    EXPECT_TRUE(engine->stepIntents().empty());
    ASSERT_TRUE(waitForStatusCount(2));

    EXPECT_EQ(cleanup->cancelFixCalls, 1);
    EXPECT_EQ(coordinator.statuses, (std::vector{ActionStatus::fixing, ActionStatus::fixCanceled}));
    EXPECT_EQ(coordinator.stateEvents(), (QStringList{"Fix_Cleanup inProgress", "Fix_Cleanup failed"}));
    // The areas after cleanup never start.
    EXPECT_EQ(performance->fixCalls + security->fixCalls, 0);
}

TEST_F(FixEngineTest, ASecondStartIsIgnoredAndProgressIsClampedAndDeduplicated)
{
    savePayload(cleanupPayloadWithJunk(), Area::cleanup);
    cleanup->fixBehaviour = FakeBehaviour::holdUntilReleased;
    // Expected record 0.0, 0.4, 1.0: the 0 set at start, the repeated 0.4 reported once, and 1.7
    // clamped to 1.0.
    cleanup->progressValues = {0.4, 0.4, 1.7};
    auto engine = makeEngine();
    testsupport::runTask(engine->startFix(std::vector{Area::cleanup, Area::cleanup}, GrandScanFixMode::manual,
                                          std::nullopt, std::nullopt));
    // The area listed twice is deduplicated into a single step.
    EXPECT_EQ(engine->selectedSteps(), std::vector{Area::cleanup}) << "an area listed twice counts once";
    // Issued while the first run is held, this start is only logged and changes nothing.
    testsupport::runTask(engine->startFix(std::nullopt, GrandScanFixMode::automatic, std::nullopt, std::nullopt));
    EXPECT_TRUE(logged("🟡 Fix already in progress, ignoring startFix call"));
    EXPECT_EQ(engine->selectedSteps(), std::vector{Area::cleanup});

    ASSERT_TRUE(testsupport::waitUntil([&] { return cleanup->fixCalls == 1; }));
    cleanup->release();
    ASSERT_TRUE(testsupport::waitUntil([&] { return !engine->isFixing(); }));
    EXPECT_EQ(coordinator.progressOf("Fix_Cleanup"), (std::vector<double>{0.0, 0.4, 1.0}));
    EXPECT_TRUE(logged("📊 [FixEngine] cleanup progress update: 40%"));
    EXPECT_TRUE(logged("🔄 [FixEngine] Overall: 100% | cleanup=100%"));
}

TEST_F(FixEngineTest, ARunWindingDownNeverTouchesTheRunThatReplacedIt)
{
    storeAllPayloads();
    cleanup->fixBehaviour = FakeBehaviour::holdUntilReleased;
    auto engine = makeEngine();
    testsupport::runTask(engine->startFix(std::vector{Area::cleanup}, GrandScanFixMode::automatic, std::nullopt, std::nullopt));
    ASSERT_TRUE(testsupport::waitUntil([&] { return cleanup->fixCalls == 1; }));
    // Cancels the first run while its cleanup fix is still held, so that run is still winding
    // down.
    engine->cancelFix();

    security->fixBehaviour = FakeBehaviour::holdUntilReleased;
    testsupport::runTask(engine->startFix(std::vector{Area::security}, GrandScanFixMode::automatic, std::nullopt, std::nullopt));
    ASSERT_TRUE(testsupport::waitUntil([&] { return security->fixCalls == 1; }));
    // Snapshot of the events before the old run is released.
    const auto eventsBefore = coordinator.events;

    cleanup->release();
    testsupport::processEventsFor(std::chrono::milliseconds(30));
    // Releasing the old run adds no coordinator events.
    EXPECT_EQ(coordinator.events, eventsBefore);
    EXPECT_TRUE(engine->isFixing()) << "the old run must not clear the new run's task";

    security->release();
    ASSERT_TRUE(testsupport::waitUntil([&] { return !engine->isFixing(); }));
    // The second run completes on its own.
    EXPECT_EQ(coordinator.statuses.back(), ActionStatus::fixCompleted);
}
