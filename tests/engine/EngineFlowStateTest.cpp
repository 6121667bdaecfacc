/*
 * Exercises EngineFlowState, the state a dashboard keeps of a scan or a fix: status, per-area step
 * rows, separate scan and fix figures, stored results and the cleanup findings read back from the
 * payload store. Each test records every Change the flow publishes through its callback, so the
 * order of notifications is checked along with the state. A request that must be tried from every
 * status is driven by a table of cases. Reads the flow starts on its own are awaited on the Qt
 * test loop.
 */
#include "EngineTestFixture.h"

#include "engine/EngineFlowState.h"

#include <algorithm>
#include <tuple>

using Area = DashboardMainStep;
using Change = EngineFlowState::Change;
using Operation = DashboardOperationType;
using S = ActionStatus;

namespace {

// All three areas, in the order the expected fresh rows are built.
const std::vector<Area> allAreas{Area::cleanup, Area::performance, Area::security};

using Row = std::tuple<DashboardStepId, StepState, std::optional<double>>;

// Flattens steps to id, state and progress so a whole row list compares in one EXPECT_EQ.
std::vector<Row> rowsOf(const std::vector<DashboardStep>& steps)
{
    std::vector<Row> rows;
    for (const DashboardStep& step : steps)
        rows.emplace_back(step.id, step.state, step.progress);
    return rows;
}

// The rows a just-begun operation should hold: one idle row at progress 0 per area, in the given
// order.
std::vector<Row> freshRows(Operation operation, const std::vector<Area>& areas)
{
    std::vector<Row> rows;
    for (Area area : areas)
        rows.emplace_back(DashboardStepId{operation, area}, StepState::idle, 0.0);
    return rows;
}

// Feeds SCOPED_TRACE, so a failing case names the status it started from.
std::string nameOf(S status)
{
    return EngineFlowState::statusName(status).toStdString();
}

} // namespace

class EngineFlowStateTest : public EngineTestBase {
public:
    // Every Change the flow published, in order; tests clear it before the step they check.
    std::vector<Change> changes;
    // Held by unique_ptr so a test can destroy the flow while one of its reads is still pending.
    std::unique_ptr<EngineFlowState> flow =
        std::make_unique<EngineFlowState>(storage, [this](Change what) { changes.push_back(what); });

    // A flow that reached `status` with one scan row and both figures above 0.
    void bringTo(S status)
    {
        flow->reset();
        flow->beginScan({Area::cleanup});
        // Reported while scanning, so it lands in the scan figure.
        flow->updateOverallProgress(0.4);
        flow->setStatus(S::fixing);
        // Reported while fixing, so it lands in the fix figure; the checks use 0.4 and 0.6 to tell
        // which figure a request zeroed.
        flow->updateOverallProgress(0.6);
        flow->setStatus(status);
        // Drops the notifications of the setup so only the request under test is recorded.
        changes.clear();
    }
    // Lets the reads started by the reports run.
    void settle() { testsupport::processEventsFor(std::chrono::milliseconds(20)); }
};

// What each request does from each status: a scan always begins, a fix only
// while neither a scan nor a fix runs, a reset always returns to idle.
TEST_F(EngineFlowStateTest, EachRequestFromEachStatus)
{
    struct Case {
        S from;
        S afterScan;
        S afterFix;
        S afterReset;
    };
    // One row per status; only the scanning row refuses a fix, leaving the flow scanning.
    const Case cases[] = {
        {S::idle, S::scanning, S::fixing, S::idle},
        {S::scanning, S::scanning, S::scanning, S::idle},
        {S::scanFailed, S::scanning, S::fixing, S::idle},
        {S::scanCompleted, S::scanning, S::fixing, S::idle},
        {S::scanCanceled, S::scanning, S::fixing, S::idle},
        {S::fixing, S::scanning, S::fixing, S::idle},
        {S::fixCompleted, S::scanning, S::fixing, S::idle},
        {S::fixFailed, S::scanning, S::fixing, S::idle},
        {S::fixCanceled, S::scanning, S::fixing, S::idle},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(nameOf(c.from));
        // The static acceptsFixStart must agree with this rule for every status in the table.
        const bool fixMayStart = c.from != S::scanning && c.from != S::fixing;
        EXPECT_EQ(EngineFlowState::acceptsFixStart(c.from), fixMayStart);

        bringTo(c.from);
        // A scan begins from any status and zeroes only the scan figure; the fix figure stays at
        // 0.6.
        flow->beginScan(allAreas);
        EXPECT_EQ(flow->status(), c.afterScan);
        EXPECT_EQ(rowsOf(flow->steps()), freshRows(Operation::scan, allAreas));
        EXPECT_DOUBLE_EQ(flow->scanProgress(), 0.0);
        EXPECT_DOUBLE_EQ(flow->fixProgress(), 0.6) << "a scan leaves the fix's figure";
        // Order matters: scan progress, then status, then steps.
        EXPECT_EQ(changes, (std::vector{Change::scanProgress, Change::status, Change::steps}));

        bringTo(c.from);
        // Snapshot so a refused fix can be shown to leave the rows exactly as they were.
        const auto rowsBefore = rowsOf(flow->steps());
        EXPECT_EQ(flow->beginFix({Area::cleanup}), fixMayStart);
        EXPECT_EQ(flow->status(), c.afterFix);
        if (fixMayStart) {
            EXPECT_EQ(rowsOf(flow->steps()), freshRows(Operation::fix, {Area::cleanup}));
            EXPECT_DOUBLE_EQ(flow->scanProgress(), 0.0);
            EXPECT_DOUBLE_EQ(flow->fixProgress(), 0.0);
            // An accepted fix zeroes both figures and publishes four changes in this order.
            EXPECT_EQ(changes, (std::vector{Change::scanProgress, Change::fixProgress, Change::status, Change::steps}));
        } else {
            EXPECT_EQ(rowsOf(flow->steps()), rowsBefore);
            EXPECT_DOUBLE_EQ(flow->scanProgress(), 0.4);
            EXPECT_DOUBLE_EQ(flow->fixProgress(), 0.6);
            EXPECT_TRUE(changes.empty()) << "a refused fix changes nothing";
        }

        bringTo(c.from);
        flow->reset();
        EXPECT_EQ(flow->status(), c.afterReset);
        // A reset remembers the status it left, whichever it was.
        EXPECT_EQ(flow->previousStatus(), c.from);
        EXPECT_TRUE(flow->steps().empty());
        EXPECT_DOUBLE_EQ(flow->scanProgress(), 0.0);
        EXPECT_DOUBLE_EQ(flow->fixProgress(), 0.0);
    }
}

// The engines clamp their figures; the flow keeps what it is given, for the
// operation that runs, and shows it as the current progress.
TEST_F(EngineFlowStateTest, OverallProgressGoesToTheRunningOperationUnchanged)
{
    struct Case {
        S status;
        double reported;
        double scan;
        double fix;
        double current;
    };
    // Values outside 0..1 are kept as given. Statuses other than scanning and fixing drop the
    // report. currentProgress follows the running operation and is 0 when none runs.
    const Case cases[] = {
        {S::scanning, 0.25, 0.25, 0.0, 0.25},  {S::scanning, 1.5, 1.5, 0.0, 1.5},
        {S::fixing, 0.75, 0.0, 0.75, 0.75},    {S::fixing, -0.5, 0.0, -0.5, -0.5},
        {S::idle, 0.5, 0.0, 0.0, 0.0},         {S::scanCompleted, 0.5, 0.0, 0.0, 0.0},
        {S::fixCompleted, 0.5, 0.0, 0.0, 0.0}, {S::scanCanceled, 0.5, 0.0, 0.0, 0.0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(nameOf(c.status) + " " + std::to_string(c.reported));
        flow->reset();
        flow->setStatus(c.status);
        flow->updateOverallProgress(c.reported);
        EXPECT_DOUBLE_EQ(flow->scanProgress(), c.scan);
        EXPECT_DOUBLE_EQ(flow->fixProgress(), c.fix);
        EXPECT_DOUBLE_EQ(flow->currentProgress(), c.current);
    }
    // After the loop the flow is idle with both figures 0, so this sets the scan figure from a
    // clean start.
    flow->setStatus(S::scanning);
    flow->updateOverallProgress(0.8);
    flow->setStatus(S::scanCompleted);
    EXPECT_DOUBLE_EQ(flow->scanProgress(), 0.8) << "the figure stays once the scan ends";
    EXPECT_DOUBLE_EQ(flow->currentProgress(), 0.0);
}

TEST_F(EngineFlowStateTest, StepReportsTouchOnlyListedRows)
{
    // The fix starts from scanCanceled, which acceptsFixStart allows, so only a fix row exists.
    flow->setStatus(S::scanCanceled);
    flow->beginFix({Area::cleanup});
    const DashboardStepId fixRow{Operation::fix, Area::cleanup};
    const DashboardStepId scanRow{Operation::scan, Area::cleanup};

    changes.clear();
    // A row that is not listed returns false, publishes nothing and leaves the status alone.
    EXPECT_FALSE(flow->updateStepState(scanRow, StepState::inProgress));
    flow->updateStepProgress(scanRow, 0.3);
    EXPECT_TRUE(changes.empty());
    EXPECT_EQ(flow->status(), S::fixing) << "an unlisted scan row restarts nothing";

    EXPECT_TRUE(flow->updateStepState(fixRow, StepState::inProgress));
    flow->updateStepProgress(fixRow, 0.3);
    EXPECT_EQ(rowsOf(flow->steps()), (std::vector{Row{fixRow, StepState::inProgress, 0.3}}));
    EXPECT_EQ(flow->currentStepId(), fixRow);
    EXPECT_EQ(flow->status(), S::fixing) << "a fix row never changes the status";

    // The scan begins even while fixing. The status is then forced to scanCanceled so the next
    // reports can show a row turning the flow back to scanning.
    flow->beginScan({Area::cleanup, Area::security});
    flow->setStatus(S::scanCanceled);
    // The call succeeds because the row is listed, but a failed row does not become the current
    // step.
    EXPECT_TRUE(flow->updateStepState({Operation::scan, Area::security}, StepState::failed));
    EXPECT_EQ(flow->currentStepId(), fixRow) << "only a row in progress is the current one";
    EXPECT_TRUE(flow->updateStepState(scanRow, StepState::inProgress));
    EXPECT_EQ(flow->currentStepId(), scanRow);
    EXPECT_EQ(flow->status(), S::scanning) << "a scan row in progress makes the flow scanning again";
    // The status the flow left when it returned to scanning.
    EXPECT_EQ(flow->previousStatus(), S::scanCanceled);
}

TEST_F(EngineFlowStateTest, AStoredResultReplacesTheAreasAndRemovingDropsOneArea)
{
    flow->storeStepResult({Area::cleanup, StepState::failed, CleanupScanData{}});
    flow->storeStepResult({Area::performance, StepState::completed, ScanStepData::emptyData(Area::performance)});
    flow->storeStepResult({Area::cleanup, StepState::completed, CleanupScanData{}});
    // Two entries remain, not three: the second cleanup result took the first one's place at index
    // 0, ahead of performance.
    ASSERT_EQ(flow->results().size(), 2u);
    EXPECT_EQ(flow->results()[0].state, StepState::completed);
    EXPECT_EQ(flow->results()[1].stepId, Area::performance);

    changes.clear();
    // Security has no stored result, yet removing it still publishes results, hence two changes.
    flow->removeResults(Area::cleanup);
    flow->removeResults(Area::security);
    ASSERT_EQ(flow->results().size(), 1u);
    EXPECT_EQ(flow->results()[0].stepId, Area::performance);
    EXPECT_EQ(changes, (std::vector{Change::results, Change::results})) << "published even when nothing went";
}

// A completed Cleanup row, of a scan or of a fix, reads the findings back
// from the stored payload once the report has returned.
TEST_F(EngineFlowStateTest, ACompletedCleanupRowReadsTheFindingsBack)
{
    // Saves a payload with 2 junk, 1 large-old and 3 duplicate groups for the read to find.
    testsupport::runTask(payloads->save(payloadWithGroups(), Area::cleanup));
    flow->beginScan(allAreas);
    // A completed row of another area starts no read.
    flow->updateStepState({Operation::scan, Area::performance}, StepState::completed);
    settle();
    EXPECT_TRUE(flow->junkGroups().empty()) << "another area's row reads nothing";

    flow->updateStepState({Operation::scan, Area::cleanup}, StepState::completed);
    // Right after the report the groups are still empty, because the read runs later on the loop.
    EXPECT_TRUE(flow->junkGroups().empty()) << "read after the report returns";
    EXPECT_TRUE(testsupport::waitUntil([&] { return !flow->junkGroups().empty(); }));
    settle();
    EXPECT_EQ(flow->junkGroups().size(), 2u);
    EXPECT_EQ(flow->largeOldGroups().size(), 1u);
    EXPECT_EQ(flow->duplicateGroups().size(), 3u);
    // One cleanupGroups change for the whole payload, not one per group kind.
    EXPECT_EQ(std::count(changes.begin(), changes.end(), Change::cleanupGroups), 1);
    EXPECT_TRUE(logged("📦 Cleanup payload loaded:\n• junk=2\n• largeOld=1\n• duplicates=3"));

    // Empties the store so the read started by the fix finds no payload.
    testsupport::runTask(payloads->clearAll());
    flow->setStatus(S::scanCompleted);
    flow->beginFix({Area::cleanup});
    flow->updateStepState({Operation::fix, Area::cleanup}, StepState::completed);
    EXPECT_TRUE(testsupport::waitUntil([&] { return logged("payload not found after scan completion"); }));
    settle();
    // The earlier 2/1/3 findings survive a read that finds nothing.
    EXPECT_EQ(flow->junkGroups().size(), 2u) << "a missing payload leaves the findings as they were";
    EXPECT_EQ(flow->junkVersion() + flow->largeOldVersion() + flow->duplicateVersion(), 0);
}

TEST_F(EngineFlowStateTest, AFlowGoneBeforeItsReadTouchesNothing)
{
    testsupport::runTask(payloads->save(payloadWithGroups(), Area::cleanup));
    flow->beginScan({Area::cleanup});
    flow->updateStepState({Operation::scan, Area::cleanup}, StepState::completed);
    changes.clear();
    // Destroys the flow while the read started by the completed row is pending.
    flow.reset();
    settle();
    // Neither a change nor the loaded-payload log line appears once the read returns.
    EXPECT_TRUE(changes.empty());
    EXPECT_FALSE(logged("📦 Cleanup payload loaded:\n• junk=2\n• largeOld=1\n• duplicates=3"));
}

TEST_F(EngineFlowStateTest, AResetForgetsEverythingAndSaysZeroToTheVersionSubscribers)
{
    testsupport::runTask(payloads->save(payloadWithGroups(), Area::cleanup));
    flow->beginScan({Area::cleanup});
    flow->updateStepState({Operation::scan, Area::cleanup}, StepState::inProgress);
    // Completing the row starts the read of the saved payload, so the findings are set before the
    // reset.
    flow->updateStepState({Operation::scan, Area::cleanup}, StepState::completed);
    flow->storeStepResult({Area::cleanup, StepState::completed, CleanupScanData{}});
    ASSERT_TRUE(testsupport::waitUntil([&] { return !flow->junkGroups().empty(); }));
    settle();
    std::vector<int> versions;
    // The subscription lives until the end of the test, so it also sees what the reset publishes.
    const Subscription subscription = flow->junkVersionPublisher().subscribe([&](const int& v) { versions.push_back(v); });

    changes.clear();
    flow->reset();
    EXPECT_EQ(flow->status(), S::idle);
    EXPECT_TRUE(flow->steps().empty());
    EXPECT_TRUE(flow->results().empty());
    EXPECT_EQ(flow->currentStepId(), std::nullopt);
    EXPECT_TRUE(flow->junkGroups().empty());
    EXPECT_TRUE(flow->largeOldGroups().empty());
    EXPECT_TRUE(flow->duplicateGroups().empty());
    // By the end of the reset the subscriber has heard 0 twice.
    EXPECT_EQ(versions, (std::vector<int>{0, 0}));
    // A reset publishes seven changes in this fixed order, ending with the cleanup groups.
    EXPECT_EQ(changes, (std::vector{Change::status, Change::steps, Change::results, Change::scanProgress,
                                    Change::fixProgress, Change::currentStep, Change::cleanupGroups}));
}
