/*
 * Tests ScanEngine against the fake services and recording coordinator of EngineTestBase, checking
 * which areas run and in what order, what the coordinator hears (statuses, per-area state events,
 * progress), what the history and payload stores keep, and what is logged. makeEngine wires an
 * engine to the fixture's storage, services and coordinator, and scanToEnd starts a scan and waits
 * for it to finish. Several tests hold a fake service or a payload save so they can cancel or
 * restart mid-run. They then check that the earlier history survives and that a superseded run
 * reports nothing more. Other tests cover the engineprogress arithmetic, a second start, an idle
 * cancel and a coordinator that has gone away.
 */
#include "EngineTestFixture.h"

#include "engine/EngineProgress.h"
#include "engine/ScanEngine.h"

using Area = DashboardMainStep;

class ScanEngineTest : public EngineTestBase {
protected:
    std::shared_ptr<ScanEngine> makeEngine(bool cleanupOnly = false)
    {
        // A null performance or security service makes the engine skip that area, as
        // SkipsAreasWithoutAServiceAndRecordsOnlyTheOthers shows.
        auto engine = ScanEngine::create(storage, cleanup, cleanupOnly ? nullptr : performance,
                                         cleanupOnly ? nullptr : security);
        engine->setCoordinator(&coordinator);
        return engine;
    }

    // Starts a scan and waits for its final status.
    void scanToEnd(ScanEngine& engine, std::optional<std::vector<Area>> steps = std::nullopt)
    {
        // runTask only finishes the start; the scan runs on, so the end is found by polling
        // isScanning.
        testsupport::runTask(engine.startScan(std::move(steps)));
        ASSERT_TRUE(testsupport::waitUntil([&] { return !engine.isScanning(); }));
    }
};

TEST_F(ScanEngineTest, RunsTheAreasInOrderAndRecordsEverything)
{
    // Runs once with no step list and once with an empty list; both must run all three areas in
    // the order cleanup, performance, security.
    for (auto steps : {std::optional<std::vector<Area>>{}, std::optional<std::vector<Area>>{std::vector<Area>{}}}) {
        // The fixture's coordinator is shared by both rounds, so its lists are cleared to keep
        // each round's checks to its own run.
        coordinator.events.clear();
        coordinator.statuses.clear();
        auto engine = makeEngine();
        scanToEnd(*engine, steps);

        EXPECT_EQ(coordinator.statuses, (std::vector{ActionStatus::scanning, ActionStatus::scanCompleted}));
        EXPECT_EQ(coordinator.stateEvents(),
                  (QStringList{"Scan_Cleanup inProgress", "Scan_Cleanup completed", "Scan_Performance inProgress",
                               "Scan_Performance completed", "Scan_Security inProgress", "Scan_Security completed"}));
        const auto record = storedHistory();
        ASSERT_TRUE(record);
        ASSERT_EQ(record->steps.size(), 3u);
        EXPECT_EQ(record->steps[0].stepId, Area::cleanup);
        EXPECT_EQ(record->steps[1].stepId, Area::performance);
        EXPECT_EQ(record->steps[2].stepId, Area::security);
        for (Area area : {Area::cleanup, Area::performance, Area::security})
            EXPECT_TRUE(storedPayload(area)) << rawValue(area);
    }
    // Checked after the loop, so these lines may come from either round.
    EXPECT_TRUE(logged("🔍 Starting dashboard scan (steps: [cleanup, performance, security])..."));
    EXPECT_TRUE(logged("📦 Fix payload saved for Performance"));
    EXPECT_TRUE(logged("📝 Stored result for security"));
    EXPECT_TRUE(logged("Dashboard scan completed successfully"));
    EXPECT_TRUE(security->downloadsOnlyWhenScanned.value_or(false))
        << "the security scan always covers the download folder only";
}

TEST_F(ScanEngineTest, SkipsAreasWithoutAServiceAndRecordsOnlyTheOthers)
{
    auto engine = makeEngine(/*cleanupOnly=*/true);
    // Asking for an area is not enough: without a service it goes inProgress then skipped, and the
    // history keeps only the cleanup step.
    scanToEnd(*engine, std::vector{Area::cleanup, Area::performance, Area::security});

    EXPECT_EQ(coordinator.stateEvents(),
              (QStringList{"Scan_Cleanup inProgress", "Scan_Cleanup completed", "Scan_Performance inProgress",
                           "Scan_Performance skipped", "Scan_Security inProgress", "Scan_Security skipped"}));
    EXPECT_TRUE(logged("⚠️ Skipping performance — service not configured"));
    EXPECT_TRUE(logged("⚠️ Skipping security — service not configured"));
    const auto record = storedHistory();
    ASSERT_TRUE(record);
    ASSERT_EQ(record->steps.size(), 1u);
    EXPECT_EQ(record->steps[0].stepId, Area::cleanup);
    EXPECT_EQ(coordinator.statuses.back(), ActionStatus::scanCompleted);
}

TEST_F(ScanEngineTest, CleanupPageRunReportsOnlyItsAreaAndItsOwnProgress)
{
    auto engine = makeEngine(/*cleanupOnly=*/true);
    cleanup->progressValues = {0.333};
    scanToEnd(*engine, std::vector{Area::cleanup});
    EXPECT_EQ(coordinator.stateEvents(), (QStringList{"Scan_Cleanup inProgress", "Scan_Cleanup completed"}));
    ASSERT_FALSE(coordinator.overall.empty());
    // With one selected area, overall progress is that area's 0.333 rounded to 0.33, not a mean
    // over three areas, which would be 0.11.
    EXPECT_DOUBLE_EQ(coordinator.overall.back(), 0.33);
}

TEST_F(ScanEngineTest, AFailedAreaLeavesAFailedResultWithEmptyDataAndTheScanStillCompletes)
{
    performance->scanBehaviour = FakeBehaviour::fail;
    auto engine = makeEngine();
    scanToEnd(*engine);

    EXPECT_TRUE(coordinator.stateEvents().contains("Scan_Performance failed"));
    EXPECT_TRUE(logged("❌ Step performance failed: disk on fire"));
    ASSERT_EQ(coordinator.results.size(), 3u);
    // A failed area still yields a result, with the area's empty data; no payload is stored for
    // it, but the history records it as failed and the run completes.
    EXPECT_EQ(coordinator.results[1], (StepResult{Area::performance, StepState::failed,
                                                  ScanStepData::emptyData(Area::performance)}));
    EXPECT_FALSE(storedPayload(Area::performance));
    EXPECT_TRUE(storedPayload(Area::security));
    EXPECT_EQ(coordinator.statuses.back(), ActionStatus::scanCompleted);
    const auto record = storedHistory();
    ASSERT_TRUE(record);
    EXPECT_EQ(record->steps[1].state, StepState::failed);
}

TEST_F(ScanEngineTest, CancelDuringPerformanceStopsTheRunAndKeepsWhatCameBefore)
{
    const ScanResult earlier{Date(1000.5), {StepResult{Area::security, StepState::completed, SecurityScanData{}}}};
    testsupport::runTask(history->save(earlier));
    performance->scanBehaviour = FakeBehaviour::waitForCancel;
    auto engine = makeEngine();
    testsupport::runTask(engine->startScan());
    // Waits until performance is actually scanning, so the cancel lands mid-run after cleanup has
    // completed.
    ASSERT_TRUE(testsupport::waitUntil([&] { return performance->scanCalls == 1; }));

    engine->cancelScan();
    // cancelScan makes the engine idle at once, before the run has wound down and the cancelled
    // status arrives.
    EXPECT_FALSE(engine->isScanning()) << "the engine is idle at once";
    ASSERT_TRUE(waitForStatusCount(2));
    // Gives late reports time to arrive, so the checks below would see any that come after the
    // cancel.
    testsupport::processEventsFor(std::chrono::milliseconds(20));

    EXPECT_EQ(performance->cancelScanCalls, 1);
    EXPECT_EQ(cleanup->cancelScanCalls + security->cancelScanCalls, 0);
    EXPECT_EQ(coordinator.statuses, (std::vector{ActionStatus::scanning, ActionStatus::scanCanceled}));
    EXPECT_EQ(coordinator.stateEvents(),
              (QStringList{"Scan_Cleanup inProgress", "Scan_Cleanup completed", "Scan_Performance inProgress"}));
    // The cancelled run leaves the earlier history untouched, though the cleanup payload saved
    // before the cancel stays stored.
    EXPECT_EQ(storedHistory(), earlier);
    EXPECT_TRUE(storedPayload(Area::cleanup));
    EXPECT_TRUE(logged("⚠️ Dashboard scan was cancelled"));
    EXPECT_EQ(engine->selectedSteps(), (std::vector{Area::cleanup, Area::performance, Area::security}));
}

// The standard payload store, but each save waits until the test releases it.
class HeldPayloadStorage final : public DashboardTemporaryFixStorable {
public:
    explicit HeldPayloadStorage(std::shared_ptr<DashboardTemporaryFixStorable> inner) : m_inner(std::move(inner)) {}

    // Counts calls to save, letting the test wait until the engine has reached the payload save.
    int savesStarted = 0;
    void release() { m_release.cancel(); }

    QCoro::Task<void> save(FixPayloadDraft payload, DashboardMainStep step) override
    {
        ++savesStarted;
        // Waits up to a minute or until release() cancels m_release, so the test decides when the
        // inner save starts.
        auto pause = cancellablePause(m_release, std::chrono::minutes(1));
        co_await pause;
        auto saving = m_inner->save(std::move(payload), step);
        co_await saving;
    }
    QCoro::Task<std::optional<FixPayloadDraft>> payload(DashboardMainStep step) override
    {
        return m_inner->payload(step);
    }
    QCoro::Task<void> clearAll() override { return m_inner->clearAll(); }

private:
    std::shared_ptr<DashboardTemporaryFixStorable> m_inner;
    CancellationToken m_release;
};

TEST_F(ScanEngineTest, ACancelWhileTheLastPayloadIsSavedEndsTheRunCancelledWithoutHistory)
{
    const auto held = std::make_shared<HeldPayloadStorage>(payloads);
    auto engine = ScanEngine::create(std::make_shared<DashboardStorageService>(history, held), cleanup, performance,
                                     security);
    engine->setCoordinator(&coordinator);
    // Only cleanup is selected, so its payload save is the last step before the history would be
    // written.
    testsupport::runTask(engine->startScan(std::vector{Area::cleanup}));
    ASSERT_TRUE(testsupport::waitUntil([&] { return held->savesStarted == 1; }));

    // Cancel first, then release: the save finishes after the cancel, yet the run must end
    // cancelled and write no history file.
    engine->cancelScan();
    held->release();
    ASSERT_TRUE(waitForStatusCount(2));
    testsupport::processEventsFor(std::chrono::milliseconds(20));

    EXPECT_EQ(coordinator.statuses, (std::vector{ActionStatus::scanning, ActionStatus::scanCanceled}));
    EXPECT_FALSE(QFile::exists(historyPath())) << "a cancelled scan never writes the history";
    EXPECT_FALSE(logged("Dashboard scan completed successfully"));
}

TEST_F(ScanEngineTest, AServiceThatFailsWhenCancelledMakesItsAreaFailedAndTheRunCancelled)
{
    // failOnCancel makes cleanup fail when cancelled, so the area ends failed, the run ends
    // cancelled and performance is never called.
    cleanup->scanBehaviour = FakeBehaviour::failOnCancel;
    auto engine = makeEngine();
    testsupport::runTask(engine->startScan());
    ASSERT_TRUE(testsupport::waitUntil([&] { return cleanup->scanCalls == 1; }));
    engine->cancelScan();
    ASSERT_TRUE(waitForStatusCount(2));

    EXPECT_EQ(coordinator.stateEvents(), (QStringList{"Scan_Cleanup inProgress", "Scan_Cleanup failed"}));
    EXPECT_EQ(coordinator.statuses.back(), ActionStatus::scanCanceled);
    EXPECT_EQ(performance->scanCalls, 0);
}

TEST_F(ScanEngineTest, ProgressIsClampedDeduplicatedAndStartsAtZero)
{
    // Progress published before the run is not reported; every area's progress starts at 0.0.
    cleanup->publish(0.9); // held before the run: never reported
    // 0.4 twice is reported once, 1.7 is clamped to 1.0 and -2.0 to 0.0, giving {0.0, 0.4, 1.0,
    // 0.0}.
    cleanup->progressValues = {0.4, 0.4, 1.7, -2.0};
    auto engine = makeEngine();
    scanToEnd(*engine, std::vector{Area::cleanup});

    EXPECT_EQ(coordinator.progressOf("Scan_Cleanup"), (std::vector<double>{0.0, 0.4, 1.0, 0.0}));
    EXPECT_TRUE(logged("📊 [ScanEngine] cleanup progress update: 40%"));
}

TEST_F(ScanEngineTest, OverallProgressIsTheRoundedMeanOfTheAreas)
{
    struct Case {
        double cleanup, performance, security, expected;
    };
    const std::vector<Area> areas{Area::cleanup, Area::performance, Area::security};
    // Each expected value is the mean rounded to two places: (1 + 1 + 0) / 3 = 0.666… gives 0.67,
    // and 1 / 3 gives 0.33.
    for (const Case& c : {Case{1, 0.5, 0, 0.5}, Case{1, 1, 0, 0.67}, Case{1, 0, 0, 0.33}, Case{0, 0, 0, 0}}) {
        engineprogress::StepProgressMap progress{{{DashboardOperationType::scan, Area::cleanup}, c.cleanup},
                                                 {{DashboardOperationType::scan, Area::performance}, c.performance},
                                                 {{DashboardOperationType::scan, Area::security}, c.security}};
        EXPECT_DOUBLE_EQ(*engineprogress::overall(areas, DashboardOperationType::scan, progress), c.expected);
    }
    engineprogress::StepProgressMap halfway{{{DashboardOperationType::scan, Area::cleanup}, 1.0},
                                            {{DashboardOperationType::scan, Area::performance}, 0.5},
                                            {{DashboardOperationType::scan, Area::security}, 0.5}};
    // The line prints the overall value passed in as a percentage, then each area's own progress
    // in the order of areas.
    EXPECT_EQ(engineprogress::overallLine("ScanEngine", 0.67, areas, DashboardOperationType::scan, halfway),
              "🔄 [ScanEngine] Overall: 67% | cleanup=100%, performance=50%, security=50%");
    // With no areas there is no mean, so overall returns an empty optional.
    EXPECT_FALSE(engineprogress::overall({}, DashboardOperationType::scan, halfway));
}

TEST_F(ScanEngineTest, SecondStartAndIdleCancelChangeNothing)
{
    auto engine = makeEngine();
    // Cancelling with no run in progress logs nothing and reports no status.
    engine->cancelScan();
    EXPECT_TRUE(logs.messages().isEmpty());
    EXPECT_TRUE(coordinator.statuses.empty());

    cleanup->scanBehaviour = FakeBehaviour::holdUntilReleased;
    testsupport::runTask(engine->startScan(std::vector{Area::cleanup}));
    // The second start is ignored while cleanup is held, so the selection stays cleanup and
    // security never scans.
    testsupport::runTask(engine->startScan(std::vector{Area::security}));
    EXPECT_TRUE(logged("Scan already in progress, ignoring startScan call"));
    EXPECT_EQ(engine->selectedSteps(), std::vector{Area::cleanup});
    ASSERT_TRUE(testsupport::waitUntil([&] { return cleanup->scanCalls == 1; }));
    cleanup->release();
    ASSERT_TRUE(testsupport::waitUntil([&] { return !engine->isScanning(); }));
    EXPECT_EQ(security->scanCalls, 0);
}

TEST_F(ScanEngineTest, ARunWindingDownNeverTouchesTheRunThatReplacedIt)
{
    cleanup->scanBehaviour = FakeBehaviour::holdUntilReleased; // ignores the cancel for a while
    auto engine = makeEngine();
    testsupport::runTask(engine->startScan(std::vector{Area::cleanup}));
    ASSERT_TRUE(testsupport::waitUntil([&] { return cleanup->scanCalls == 1; }));
    // The cancel returns while cleanup still holds, so the old run is still winding down when the
    // new one starts.
    engine->cancelScan();

    performance->scanBehaviour = FakeBehaviour::holdUntilReleased;
    testsupport::runTask(engine->startScan(std::vector{Area::performance}));
    ASSERT_TRUE(testsupport::waitUntil([&] { return performance->scanCalls == 1; }));
    // Snapshot taken once the new run is scanning, so anything added later can only come from the
    // old run's wind-down.
    const auto statusesBefore = coordinator.statuses;

    cleanup->release(); // the old run now winds down
    testsupport::processEventsFor(std::chrono::milliseconds(30));
    EXPECT_EQ(coordinator.statuses, statusesBefore) << "the old run reports nothing any more";
    EXPECT_TRUE(engine->isScanning());
    // The old run's late cleanup result is dropped rather than saved into the new run's stores.
    EXPECT_FALSE(storedPayload(Area::cleanup)) << "a result that came after the cancel is dropped";

    performance->release();
    ASSERT_TRUE(testsupport::waitUntil([&] { return !engine->isScanning(); }));
    EXPECT_EQ(coordinator.statuses.back(), ActionStatus::scanCompleted);
    const auto record = storedHistory();
    ASSERT_TRUE(record);
    ASSERT_EQ(record->steps.size(), 1u);
    // The history holds only the new run's performance step, none of the old run's cleanup.
    EXPECT_EQ(record->steps[0].stepId, Area::performance);
}

TEST_F(ScanEngineTest, AReleasedCoordinatorOnlySilencesTheReports)
{
    auto engine = ScanEngine::create(storage, cleanup, performance, security);
    {
        // The coordinator is destroyed before the scan starts; the scan still runs and stores its
        // history.
        RecordingCoordinator shortLived;
        engine->setCoordinator(&shortLived);
    }
    scanToEnd(*engine);
    EXPECT_TRUE(storedHistory());
}
