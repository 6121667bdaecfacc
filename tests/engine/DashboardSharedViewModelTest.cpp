/*
 * Drives DashboardSharedViewModel through the fixture's fake cleanup, performance and security
 * services, a fixed clock and a fake memory optimiser, and records every analytics event as a
 * short text line. The tests follow the action status through idle, scanning, fixing and their end
 * states, and check when a new scan or "Fix All Now" is refused. They also cover how step reports
 * touch rows and reload cleanup groups from stored payloads, and which fields the finished-scan
 * event carries. Each test builds a fresh view model; TearDown cancels both engines and releases
 * every fake so no run outlives the fixture.
 */
#include "EngineTestFixture.h"

#include "engine/viewmodel/DashboardSharedViewModel.h"
#include "support/fakes/FixedClock.h"

using Area = DashboardMainStep;
using nlohmann::json;

namespace {

// Records what the dashboard hands to the analytics sender: one line per
// event ("ClickButton Success StartScan", "MainScan Started", "Error Scan").
class RecordingAnalytics : public AnalyticsEventSending {
public:
    // The raw JSON of each send, kept so last() can inspect fields beyond type and status.
    std::vector<json> events;
    // One compact line per send and per trackError, in call order, so tests can compare whole
    // event sequences.
    QStringList lines;

    void send(const json& eventInfo) override
    {
        events.push_back(eventInfo);
        // For example, {"Type":"ClickButton","Status":"Success","Button":"StartScan"} becomes
        // "ClickButton Success StartScan". at() throws if Type or Status is missing, which fails
        // the test.
        QString line = QString::fromStdString(eventInfo.at("Type").get<std::string>()) + QLatin1Char(' ')
            + QString::fromStdString(eventInfo.at("Status").get<std::string>());
        if (eventInfo.contains("Button"))
            line += QLatin1Char(' ') + QString::fromStdString(eventInfo.at("Button").get<std::string>());
        lines << line;
    }
    void trackError(const QString& errorType, const std::optional<QString>& errorCode,
                    const std::optional<QString>& errorMessage, const std::optional<QString>& featureName) override
    {
        // Errors are expected with only a type and a feature name, recorded as a line such as
        // "Error Scan MainScan"; a code or message fails the test.
        EXPECT_FALSE(errorCode);
        EXPECT_FALSE(errorMessage);
        lines << QStringLiteral("Error ") + errorType + QLatin1Char(' ') + featureName.value_or(QString());
    }
    QString launchKind() const override { return QStringLiteral("Launch"); }

    // Looks at the most recent events first, so a test that fires the same type and status several
    // times reads the latest one.
    const json* last(const QString& type, const QString& status) const
    {
        for (auto it = events.rbegin(); it != events.rend(); ++it) {
            if ((*it)["Type"] == type.toStdString() && (*it)["Status"] == status.toStdString())
                return &*it;
        }
        // Null when no event matched both type and status.
        return nullptr;
    }
};

// Serves fixed publishers. reclaimed starts at 4096, so the value read at construction can be
// checked, while allocating and lastPurge are set later to show that the view model follows them.
class FakeMemoryOptimizer : public RAMOptimizingServiceType {
public:
    PublishedValue<bool> allocating{false};
    PublishedValue<std::optional<std::uint64_t>> reclaimed{std::optional<std::uint64_t>(4096)};
    PublishedValue<std::optional<Date>> lastPurge;

    Publisher<bool> isAllocatingPurgeableMemoryPublisher() const override { return allocating; }
    Publisher<std::optional<std::uint64_t>> reclaimedMemoryPublisher() const override { return reclaimed; }
    Publisher<std::optional<Date>> lastPurgeDatePublisher() const override { return lastPurge; }
};

} // namespace

// Members initialise in declaration order, so analytics, clock and memory exist before viewModel
// is built from them together with the base's storage and service fakes.
class DashboardSharedViewModelTest : public EngineTestBase {
public:
    std::shared_ptr<RecordingAnalytics> analytics = std::make_shared<RecordingAnalytics>();
    std::shared_ptr<FixedClock> clock = std::make_shared<FixedClock>();
    std::shared_ptr<FakeMemoryOptimizer> memory = std::make_shared<FakeMemoryOptimizer>();
    std::unique_ptr<DashboardSharedViewModel> viewModel = std::make_unique<DashboardSharedViewModel>(
        storage, cleanup, performance, security, analytics, clock, memory);

    void startScanToEnd()
    {
        testsupport::runTask(viewModel->startScan());
        ASSERT_TRUE(testsupport::waitUntil([&] { return !viewModel->scanEngine().isScanning(); }));
    }
    // On timeout, the failure message names the status the view model actually reached.
    void waitForStatus(ActionStatus status)
    {
        ASSERT_TRUE(testsupport::waitUntil([&] { return viewModel->scanStatus() == status; }))
            << DashboardSharedViewModel::statusName(viewModel->scanStatus()).toStdString();
    }
    // Lets the started tasks (payload loads, actions) run.
    void settle() { testsupport::processEventsFor(std::chrono::milliseconds(20)); }

    // No run may outlive the test's temporary home.
    void TearDown() override
    {
        // Both engines are cancelled before the fakes are released. Held or waiting service calls
        // then return into a cancelled run instead of completing a scan or fix.
        viewModel->scanEngine().cancelScan();
        viewModel->fixEngine().cancelFix();
        cleanup->release();
        performance->release();
        security->release();
        // Waits until neither engine reports a run, then settles so queued tasks finish before
        // members are destroyed.
        ASSERT_TRUE(testsupport::waitUntil([&] {
            return !viewModel->scanEngine().isScanning() && !viewModel->fixEngine().isFixing();
        }));
        settle();
    }
};

// The second start arrives while the first run is still going and is only logged. The scan then
// ends with three results and every row completed. The current step is left on the last area,
// security. The group counts 2, 1 and 3 come from payloadWithGroups, and isScanStarted stays true.
TEST_F(DashboardSharedViewModelTest, AScanRunsEndToEndAndASecondStartIsRefused)
{
    cleanup->scanPayload = payloadWithGroups();
    testsupport::runTask(viewModel->startScan());
    testsupport::runTask(viewModel->startScan());
    EXPECT_TRUE(logged("⚠️ Scan already in progress, ignoring duplicate startScan() call"));
    EXPECT_TRUE(logged("📋 scanSteps initialized: Scan_Cleanup, Scan_Performance, Scan_Security"));
    waitForStatus(ActionStatus::scanCompleted);
    EXPECT_TRUE(testsupport::waitUntil([&] { return analytics->lines.size() >= 3; }));
    settle();

    EXPECT_EQ(analytics->lines, (QStringList{"ClickButton Success StartScan", "MainScan Started", "MainScan Finished"}));
    EXPECT_EQ(viewModel->scanResults().size(), 3u);
    for (const DashboardStep& row : viewModel->scanSteps())
        EXPECT_EQ(row.state, StepState::completed);
    EXPECT_EQ(viewModel->currentStepId(), (DashboardStepId{DashboardOperationType::scan, Area::security}));
    EXPECT_DOUBLE_EQ(viewModel->scanProgress(), 0.0) << "fake services publish nothing";
    EXPECT_DOUBLE_EQ(viewModel->currentProgress(), 0.0);
    EXPECT_EQ(viewModel->junkGroups().size(), 2u);
    EXPECT_EQ(viewModel->largeOldGroups().size(), 1u);
    EXPECT_EQ(viewModel->duplicateGroups().size(), 3u);
    EXPECT_TRUE(logged("📦 Cleanup payload loaded:\n• junk=2\n• largeOld=1\n• duplicates=3"));
    EXPECT_TRUE(viewModel->isScanStarted()) << "results are shown: no second scan";
}

// The flag is set and an end status is forced before each start. A start goes through only after
// scanFailed, scanCanceled or fixCompleted; after scanCompleted, fixFailed or fixCanceled it sends
// nothing.
TEST_F(DashboardSharedViewModelTest, WhetherANewScanMayStartDependsOnHowTheLastFlowEnded)
{
    struct Case {
        ActionStatus endedWith;
        bool mayStart;
    };
    for (const Case& c : {Case{ActionStatus::scanFailed, true}, Case{ActionStatus::scanCanceled, true},
                          Case{ActionStatus::fixCompleted, true}, Case{ActionStatus::scanCompleted, false},
                          Case{ActionStatus::fixFailed, false}, Case{ActionStatus::fixCanceled, false}}) {
        SCOPED_TRACE(DashboardSharedViewModel::statusName(c.endedWith).toStdString());
        viewModel->setIsScanStarted(true);
        viewModel->updateStatus(c.endedWith);
        // Lines pile up across cases, so the check counts the difference rather than the total.
        const auto clicksBefore = analytics->lines.count("ClickButton Success StartScan");
        // Holding the cleanup scan keeps an accepted run alive until it is cancelled and released.
        // scanCalls is then reset so the next case waits afresh.
        cleanup->scanBehaviour = FakeBehaviour::holdUntilReleased;
        testsupport::runTask(viewModel->startScan());
        EXPECT_EQ(analytics->lines.count("ClickButton Success StartScan") - clicksBefore, c.mayStart ? 1 : 0);
        if (c.mayStart) {
            ASSERT_TRUE(testsupport::waitUntil([&] { return cleanup->scanCalls > 0; }));
            viewModel->scanEngine().cancelScan();
            cleanup->release();
            waitForStatus(ActionStatus::scanCanceled);
            cleanup->scanCalls = 0;
        }
    }
}

TEST_F(DashboardSharedViewModelTest, TheActionButtonActsOnTheStatusWhenItsTaskRuns)
{
    int cancels = 0;
    int completions = 0;
    // The action runs as a task that reads the status when it executes, so each press settles
    // before the checks.
    const auto press = [&] {
        viewModel->handleAction([&] { ++cancels; }, [&] { ++completions; });
        settle();
    };

    cleanup->scanPayload = payloadWithGroups();
    // In idle, the press does nothing and sends no event.
    press(); // idle
    EXPECT_TRUE(logged("🟢 handleAction called with status: idle"));
    EXPECT_TRUE(analytics->lines.isEmpty());

    cleanup->scanBehaviour = FakeBehaviour::waitForCancel;
    testsupport::runTask(viewModel->startScan());
    ASSERT_TRUE(testsupport::waitUntil([&] { return cleanup->scanCalls == 1; }));
    // While scanning, the press cancels the scan, calls onCancel once and clears isScanStarted at
    // once.
    press(); // scanning
    EXPECT_EQ(cancels, 1);
    EXPECT_FALSE(viewModel->isScanStarted());
    EXPECT_TRUE(analytics->lines.contains("ClickButton Success CancelScan"));
    waitForStatus(ActionStatus::scanCanceled);

    cleanup->scanBehaviour = FakeBehaviour::succeed;
    press(); // scanCanceled: scans again
    waitForStatus(ActionStatus::scanCompleted);
    EXPECT_TRUE(logged("▶️ Starting scan from handleAction()..."));

    cleanup->fixBehaviour = FakeBehaviour::waitForCancel;
    // After a completed scan, the button's fix hands cleanup only the junk files, with no
    // selection, in automatic mode.
    press(); // scanCompleted: fixes everything
    EXPECT_TRUE(logged("🧰 Starting fix..."));
    ASSERT_TRUE(testsupport::waitUntil([&] { return cleanup->fixCalls == 1; }));
    EXPECT_EQ(cleanup->lastScope, CleanupFixScope::only({CleanupSubStepId::junkFiles}));
    EXPECT_FALSE(cleanup->lastSelection);
    EXPECT_EQ(cleanup->lastMode, GrandScanFixMode::automatic);

    // While fixing, the press cancels the fix and calls neither closure, so both counters keep
    // their earlier values.
    press(); // fixing: cancels the fix, calls neither closure
    EXPECT_TRUE(analytics->lines.contains("ClickButton Success CancelFix"));
    waitForStatus(ActionStatus::fixCanceled);
    EXPECT_EQ(cancels, 1);
    EXPECT_EQ(completions, 0);

    cleanup->fixBehaviour = FakeBehaviour::succeed;
    press(); // fixCanceled: fixes again
    waitForStatus(ActionStatus::fixCompleted);
    EXPECT_FALSE(viewModel->isScanStarted());

    // After fixCompleted, the press starts a scan first and then calls onCompleted.
    press(); // fixCompleted: scans again, then onCompleted
    EXPECT_EQ(completions, 1);
    EXPECT_TRUE(viewModel->isScanStarted());
    // The screen's own request finds the button's scan running, so over the whole test the
    // duplicate warning appears exactly once.
    testsupport::runTask(viewModel->startScan()); // the screen's own request
    EXPECT_EQ(countLogged("⚠️ Scan already in progress, ignoring duplicate startScan() call"), 1);
    waitForStatus(ActionStatus::scanCompleted);
}

TEST_F(DashboardSharedViewModelTest, TheScanningPageCancelsAndFreesTheFlow)
{
    cleanup->scanBehaviour = FakeBehaviour::waitForCancel;
    viewModel->requestScan();
    ASSERT_TRUE(testsupport::waitUntil([&] { return cleanup->scanCalls == 1; }));
    // Cancelling from the scanning page clears isScanStarted straight away, before the engine
    // reports scanCanceled, and sends CancelScan ahead of "MainScan Interrupted".
    viewModel->cancelScanFromScanningPage();
    EXPECT_FALSE(viewModel->isScanStarted());
    waitForStatus(ActionStatus::scanCanceled);
    EXPECT_EQ(analytics->lines, (QStringList{"ClickButton Success StartScan", "MainScan Started",
                                             "ClickButton Success CancelScan", "MainScan Interrupted"}));
}

TEST_F(DashboardSharedViewModelTest, StepReportsOnlyTouchListedRowsAndMayRestartTheScanStatus)
{
    // A manual fix scoped to duplicates leaves a single row, which scanSteps() reports. Cancelling
    // it leaves the row idle for the checks below.
    viewModel->startFix(GrandScanFixMode::manual, CleanupFixScope::only({CleanupSubStepId::duplicateFiles}), std::nullopt);
    viewModel->fixEngine().cancelFix();
    const auto currentBefore = viewModel->currentStepId();
    // A report for a scan step that has no row changes neither the current step nor the row.
    viewModel->updateStepState({DashboardOperationType::scan, Area::security}, StepState::inProgress);
    EXPECT_EQ(viewModel->currentStepId(), currentBefore);
    EXPECT_EQ(viewModel->scanSteps().size(), 1u);
    EXPECT_EQ(viewModel->scanSteps()[0].state, StepState::idle);

    viewModel->updateStepState({DashboardOperationType::fix, Area::cleanup}, StepState::inProgress);
    EXPECT_EQ(viewModel->scanStatus(), ActionStatus::fixing) << "a fix row never changes the status";

    cleanup->scanBehaviour = FakeBehaviour::holdUntilReleased;
    testsupport::runTask(viewModel->startScan());
    // Forcing scanCanceled while a scan is held shows that a scan row going in progress puts the
    // status back to scanning and sends another "MainScan Started".
    viewModel->updateStatus(ActionStatus::scanCanceled);
    const auto startedBefore = analytics->lines.count("MainScan Started");
    viewModel->updateStepState({DashboardOperationType::scan, Area::cleanup}, StepState::inProgress);
    EXPECT_EQ(viewModel->scanStatus(), ActionStatus::scanning);
    EXPECT_EQ(analytics->lines.count("MainScan Started"), startedBefore + 1);
    viewModel->scanEngine().cancelScan();
    cleanup->release();
}

TEST_F(DashboardSharedViewModelTest, CompletedCleanupStepsReloadTheGroupsAndOtherStepsDoNot)
{
    // Nothing has created rows yet, so this progress report has no effect.
    viewModel->updateStepProgress({DashboardOperationType::scan, Area::cleanup}, 0.3); // no rows: ignored
    testsupport::runTask(viewModel->startScan());
    viewModel->scanEngine().cancelScan();
    waitForStatus(ActionStatus::scanCanceled);

    testsupport::runTask(payloads->save(payloadWithGroups(), Area::cleanup));
    // Completing a performance step does not read the saved cleanup payload, so the junk list
    // stays empty.
    viewModel->updateStepState({DashboardOperationType::scan, Area::performance}, StepState::completed);
    settle();
    EXPECT_TRUE(viewModel->junkGroups().empty());

    // Completing the cleanup scan step loads the stored payload's two junk groups.
    viewModel->updateStepState({DashboardOperationType::scan, Area::cleanup}, StepState::completed);
    EXPECT_TRUE(testsupport::waitUntil([&] { return !viewModel->junkGroups().empty(); }));
    settle();
    EXPECT_EQ(viewModel->junkGroups().size(), 2u);

    testsupport::runTask(payloads->clearAll());
    // The payloads are cleared before a completed cleanup fix step. The reload then logs that
    // nothing was found and keeps the two groups already shown.
    viewModel->startFix(GrandScanFixMode::manual, CleanupFixScope::only({CleanupSubStepId::junkFiles}), std::nullopt);
    viewModel->updateStepState({DashboardOperationType::fix, Area::cleanup}, StepState::completed);
    EXPECT_TRUE(testsupport::waitUntil([&] { return logged("payload not found after scan completion"); }));
    settle();
    EXPECT_EQ(viewModel->junkGroups().size(), 2u) << "a missing payload leaves the lists as they were";
    // All three version counters read 0 at this point.
    EXPECT_EQ(viewModel->junkVersion() + viewModel->largeOldVersion() + viewModel->duplicateVersion(), 0);
}

// A review's clean acts on the Cleanup area alone. Once it ends, the
// findings are read back, and the results page keeps offering "Fix All Now"
// while junk, a threat or unfreed memory remains; it reads complete only
// when nothing fixable remains.
TEST_F(DashboardSharedViewModelTest, AReviewCleanLeavesTheResultsOfferingWhatRemains)
{
    // junkLeft trims the clean's payload to what remains. threats and memoryFreed feed the
    // security and performance results, and expected is the status once the clean ends.
    struct Case {
        const char* name;
        int junkLeft;
        std::int64_t threats;
        bool memoryFreed;
        ActionStatus expected;
    };
    const Case cases[] = {
        {"junk and a threat remain", 2, 1, false, ActionStatus::scanCompleted},
        {"a threat remains", 0, 1, true, ActionStatus::scanCompleted},
        {"junk remains", 1, 0, true, ActionStatus::scanCompleted},
        {"memory is still to be freed", 0, 0, false, ActionStatus::scanCompleted},
        {"nothing remains", 0, 0, true, ActionStatus::fixCompleted},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        cleanup->scanPayload = payloadWithGroups();
        // The clean's payload keeps no duplicates, standing for the selected copy having been
        // removed.
        cleanup->fixPayload = payloadWithGroups();
        cleanup->fixPayload.junk.resize(std::size_t(c.junkLeft));
        cleanup->fixPayload.duplicates.clear();
        security->scanResult = StepResult{Area::security, StepState::completed, SecurityScanData{c.threats, 0}};
        PerformanceScanData performanceData = PerformanceScanData::empty();
        if (c.memoryFreed)
            performanceData.ramLoad.freed = 4096;
        performance->scanResult = StepResult{Area::performance, StepState::completed, performanceData};
        testsupport::runTask(viewModel->startScan());
        waitForStatus(ActionStatus::scanCompleted);
        // Waits for the scan's three duplicate groups, so the later empty list shows a read-back
        // and not a list that was never loaded.
        ASSERT_TRUE(testsupport::waitUntil([&] { return viewModel->duplicateGroups().size() == 3u; }));

        const int fixesBefore = cleanup->fixCalls;
        // startFix returns true when it accepts the request, and the status is fixing as soon as
        // it returns.
        ASSERT_TRUE(viewModel->startFix(GrandScanFixMode::manual, CleanupFixScope::only({CleanupSubStepId::duplicateFiles}),
                                        CleanupDeletionSelection{{}, {}, {FileUrl::fromPath("/home/a/copy.bin")}}));
        EXPECT_EQ(viewModel->scanStatus(), ActionStatus::fixing);
        ASSERT_TRUE(testsupport::waitUntil([&] {
            return cleanup->fixCalls == fixesBefore + 1 && viewModel->scanStatus() != ActionStatus::fixing;
        }));
        settle();
        EXPECT_EQ(viewModel->scanStatus(), c.expected)
            << DashboardSharedViewModel::statusName(viewModel->scanStatus()).toStdString();
        EXPECT_EQ(viewModel->junkGroups().size(), std::size_t(c.junkLeft)) << "the findings are read back";
        EXPECT_TRUE(viewModel->duplicateGroups().empty());
        EXPECT_EQ(performance->fixCalls + security->fixCalls, 0) << "a review clean fixes nothing else";
        EXPECT_FALSE(viewModel->isScanStarted());
    }
    // Five cases give five scans, each ending with "MainScan Finished". Each clean ends with
    // "FixNow Finished" and no scan event.
    EXPECT_EQ(analytics->lines.count("MainScan Finished"), 5) << "one per scan, none for a clean";
    EXPECT_EQ(analytics->lines.count("FixNow Finished"), 5);
}

// If the fix ended completed and the status before it was scanCompleted, fixFailed or fixCanceled,
// the result is scanCompleted while anything fixable remains, and fixCompleted otherwise. A failed
// or cancelled end passes through unchanged whatever remains, and an earlier fixCompleted or idle
// keeps fixCompleted.
TEST(DashboardReviewCleanRuleTest, StatusAfterAReviewClean)
{
    using S = ActionStatus;
    struct Case {
        S before;
        S ended;
        bool fixableRemains;
        S expected;
    };
    const Case cases[] = {
        {S::scanCompleted, S::fixCompleted, true, S::scanCompleted},
        {S::scanCompleted, S::fixCompleted, false, S::fixCompleted},
        {S::fixFailed, S::fixCompleted, true, S::scanCompleted},
        {S::fixCanceled, S::fixCompleted, true, S::scanCompleted},
        {S::fixCompleted, S::fixCompleted, true, S::fixCompleted}, // "Fix All Now" has already run
        {S::idle, S::fixCompleted, true, S::fixCompleted},          // no results page behind it
        {S::scanCompleted, S::fixFailed, true, S::fixFailed},
        {S::scanCompleted, S::fixCanceled, false, S::fixCanceled},
    };
    for (const Case& c : cases)
        EXPECT_EQ(DashboardSharedViewModel::statusAfterReviewClean(c.before, c.ended, c.fixableRemains), c.expected)
            << DashboardSharedViewModel::statusName(c.before).toStdString() << " then "
            << DashboardSharedViewModel::statusName(c.ended).toStdString();
}

TEST_F(DashboardSharedViewModelTest, ProgressResultsAndMirrors)
{
    // Progress counts only while scanning: 1.0 is kept, and the 0.5 sent after scanCompleted is
    // ignored. currentProgress stays 0.
    viewModel->updateStatus(ActionStatus::scanning);
    viewModel->updateOverallProgress(1.0);
    viewModel->updateStatus(ActionStatus::scanCompleted);
    viewModel->updateOverallProgress(0.5);
    EXPECT_DOUBLE_EQ(viewModel->scanProgress(), 1.0);
    EXPECT_DOUBLE_EQ(viewModel->currentProgress(), 0.0);

    // Results are kept per area. The later completed cleanup result replaces the failed one at
    // index 0, and performance stays at index 1.
    viewModel->storeStepResult({Area::cleanup, StepState::failed, CleanupScanData{}});
    viewModel->storeStepResult({Area::performance, StepState::completed, ScanStepData::emptyData(Area::performance)});
    viewModel->storeStepResult({Area::cleanup, StepState::completed, CleanupScanData{}});
    ASSERT_EQ(viewModel->scanResults().size(), 2u);
    EXPECT_EQ(viewModel->scanResults()[0].state, StepState::completed);
    EXPECT_EQ(viewModel->scanResults()[1].stepId, Area::performance);

    EXPECT_EQ(viewModel->reclaimedMemory(), std::optional<std::uint64_t>(4096)) << "the current value at construction";
    memory->allocating.set(true);
    memory->lastPurge.set(Date(77));
    EXPECT_TRUE(viewModel->isAllocatingPurgeableMemory());
    EXPECT_EQ(viewModel->lastPurgeDate(), Date(77));

    std::vector<int> versions;
    // Subscribing delivers the current version, 0, right away.
    auto subscription = viewModel->junkVersionPublisher().subscribe([&](int v) { versions.push_back(v); });
    EXPECT_EQ(versions, std::vector<int>{0});
}

TEST_F(DashboardSharedViewModelTest, TheTwoFixEntriesHandTheEngineWhatTheScreensChose)
{
    testsupport::runTask(payloads->save(payloadWithGroups(), Area::cleanup));
    // A manual fix without a selection still hands cleanup an empty selection. It leaves the other
    // areas alone and sends no click event.
    viewModel->startFix(GrandScanFixMode::manual, CleanupFixScope::only({CleanupSubStepId::duplicateFiles}), std::nullopt);
    waitForStatus(ActionStatus::fixCompleted);
    EXPECT_EQ(cleanup->lastSelection, CleanupDeletionSelection{}) << "an empty selection, not an absent one";
    EXPECT_EQ(cleanup->lastMode, GrandScanFixMode::manual);
    EXPECT_EQ(performance->fixCalls + security->fixCalls, 0);
    EXPECT_EQ(analytics->lines, (QStringList{"FixNow Started", "FixNow Finished"}));

    analytics->lines.clear();
    // With no arguments, the call is "Fix All Now": it sets up a fix row for each of the three
    // areas and sends the FixAllNow click before the fix events.
    viewModel->startFix();
    EXPECT_TRUE(logged("📋 fixSteps initialized: Fix_Cleanup, Fix_Performance, Fix_Security"));
    waitForStatus(ActionStatus::fixCompleted);
    EXPECT_EQ(analytics->lines, (QStringList{"ClickButton Success FixAllNow", "FixNow Started", "FixNow Finished"}));
}

// "Fix All Now" acts on the findings of a finished flow: while a scan runs
// (its findings are about to replace them) or a fix runs, a request starts
// nothing and sends nothing.
TEST_F(DashboardSharedViewModelTest, FixAllNowIsRefusedWhileAScanOrAFixRuns)
{
    // Counts fix calls across all three fakes, so any area started by mistake shows up.
    const auto fixCalls = [&] { return cleanup->fixCalls + performance->fixCalls + security->fixCalls; };
    const auto eventsSince = [&](qsizetype count) { return analytics->lines.mid(count).join(", ").toStdString(); };
    const auto status = [&] { return DashboardSharedViewModel::statusName(viewModel->scanStatus()).toStdString(); };
    cleanup->scanPayload = payloadWithGroups();
    cleanup->scanBehaviour = FakeBehaviour::holdUntilReleased;
    testsupport::runTask(viewModel->startScan());
    ASSERT_TRUE(testsupport::waitUntil([&] { return cleanup->scanCalls == 1; }));
    qsizetype eventsBefore = analytics->lines.size();
    // The request comes while the cleanup scan is held. The status, the first row, the event list
    // and the fix calls must all stay as the scan left them.
    viewModel->startFix();
    settle();
    EXPECT_EQ(status(), "scanning");
    ASSERT_FALSE(viewModel->scanSteps().empty());
    EXPECT_EQ(viewModel->scanSteps().front().id, (DashboardStepId{DashboardOperationType::scan, Area::cleanup}));
    EXPECT_EQ(eventsSince(eventsBefore), "");
    EXPECT_EQ(fixCalls(), 0);
    cleanup->release();
    waitForStatus(ActionStatus::scanCompleted);

    // The performance fix waits until cancelled, so the second request arrives while the first fix
    // is still running.
    performance->fixBehaviour = FakeBehaviour::waitForCancel;
    viewModel->startFix();
    ASSERT_TRUE(testsupport::waitUntil([&] { return performance->fixCalls == 1; }));
    // Cleanup's fix has already run by now, so the count is compared with this baseline rather
    // than with zero.
    const int callsWhileFixing = fixCalls();
    eventsBefore = analytics->lines.size();
    viewModel->startFix();
    settle();
    EXPECT_EQ(status(), "fixing");
    EXPECT_EQ(eventsSince(eventsBefore), "");
    EXPECT_EQ(fixCalls(), callsWhileFixing);
    viewModel->fixEngine().cancelFix();
    waitForStatus(ActionStatus::fixCanceled);
}

TEST_F(DashboardSharedViewModelTest, FailuresSendTheirEventThenAnErrorEvent)
{
    viewModel->updateStatus(ActionStatus::scanning);
    // Each status sends its event only on a change, and a failure adds a trackError line with the
    // flow's area and feature name. The failed fix event carries no Duration.
    viewModel->updateStatus(ActionStatus::scanning); // a repeat sends nothing
    viewModel->updateStatus(ActionStatus::scanFailed);
    viewModel->updateStatus(ActionStatus::fixing);
    viewModel->updateStatus(ActionStatus::fixFailed);
    EXPECT_EQ(analytics->lines, (QStringList{"MainScan Started", "MainScan Failed", "Error Scan MainScan",
                                             "FixNow Started", "FixNow Failed", "Error Fix FixNow"}));
    EXPECT_FALSE(analytics->last("FixNow", "Failed")->contains("Duration"));
}

TEST_F(DashboardSharedViewModelTest, TheFinishedScanEventCarriesTheFindingsThatExist)
{
    // Starts from the performance area's empty data if there is any, so fields the test does not
    // set keep their empty values.
    PerformanceScanData performanceData = ScanStepData::emptyData(Area::performance).performance()
                                              ? *ScanStepData::emptyData(Area::performance).performance()
                                              : PerformanceScanData{};
    performanceData.diskHealth.SMARTStatus = "Verified";
    performanceData.ramLoad.reclaimable = 1048576;
    performanceData.CPUReport.heavyProcessCount = 5;
    performanceData.CPUReport.heavyCPUProcesses.resize(1);
    performanceData.CPUReport.heavyCPUProcesses[0].name = "render";
    performanceData.startupItems.resize(1);
    performanceData.startupItems[0].name = "Syncer";
    CleanupScanData cleanupData;
    // 1073741823 bytes is one byte short of 2^30, and JunkFilesFoundGB reports 0 for it, so the
    // value is not rounded up to 1.
    cleanupData.junkBytes = 1073741823;
    cleanupData.junkFilesCount = 12;
    cleanupData.duplicateGroups = 3;

    // Only a cleanup result, on a view model that never scanned: no performance keys, no duration.
    viewModel->storeStepResult({Area::cleanup, StepState::completed, cleanupData});
    viewModel->updateStatus(ActionStatus::scanCompleted);
    // Only a cleanup result is stored and the view model never entered scanning, so no performance
    // key and no Duration appear.
    const json* onlyCleanup = analytics->last("MainScan", "Finished");
    ASSERT_TRUE(onlyCleanup);
    for (const char* key : {"DiskHealthStatus", "BatteryHealthStatus", "RamReclaimable", "StartupItemsFound",
                            "StartupItemsNames", "CpuHeavyAppsCount", "CpuHeavyAppsNames", "Duration"})
        EXPECT_FALSE(onlyCleanup->contains(key)) << key;
    EXPECT_EQ((*onlyCleanup)["JunkFilesFoundGB"], 0);
    EXPECT_EQ((*onlyCleanup)["JunkFilesFoundCount"], 12);
    EXPECT_EQ((*onlyCleanup)["DuplicatesFound"], 3);

    // A performance result without a battery, after a scan of 59.9 seconds.
    viewModel->storeStepResult({Area::performance, StepState::completed, performanceData});
    viewModel->updateStatus(ActionStatus::scanning);
    // The clock moves 59.9 seconds between scanning and scanCompleted, and Duration reports 59.
    clock->current = clock->current.addingSeconds(59.9);
    viewModel->updateStatus(ActionStatus::scanCompleted);
    const json* full = analytics->last("MainScan", "Finished");
    // "Verified" becomes disk code 0, 1048576 reclaimable bytes report as 1, and CpuHeavyAppsCount
    // takes heavyProcessCount (5), not the list's single entry.
    EXPECT_EQ((*full)["DiskHealthStatus"], 0);
    EXPECT_FALSE(full->contains("BatteryHealthStatus"));
    EXPECT_EQ((*full)["RamReclaimable"], 1);
    EXPECT_EQ((*full)["StartupItemsFound"], 1);
    EXPECT_EQ((*full)["StartupItemsNames"], json::array({"Syncer"}));
    EXPECT_EQ((*full)["CpuHeavyAppsCount"], 5) << "the stored count, not the list's length";
    EXPECT_EQ((*full)["CpuHeavyAppsNames"], json::array({"render"}));
    EXPECT_EQ((*full)["Duration"], 59);

    // A failed performance step leaves the area's empty data.
    viewModel->storeStepResult({Area::performance, StepState::failed, ScanStepData::emptyData(Area::performance)});
    viewModel->updateStatus(ActionStatus::scanFailed);
    viewModel->updateStatus(ActionStatus::scanCompleted);
    const json* failed = analytics->last("MainScan", "Finished");
    EXPECT_EQ((*failed)["DiskHealthStatus"], -1);
    EXPECT_EQ((*failed)["RamReclaimable"], 0);
    EXPECT_EQ((*failed)["StartupItemsNames"], json::array());
    EXPECT_EQ((*failed)["CpuHeavyAppsNames"], json::array());
    EXPECT_FALSE(failed->contains("BatteryHealthStatus"));
    // The failure came after the same scanning start and the clock did not move, so the failed
    // event's Duration is 59 as well.
    EXPECT_EQ((*analytics->last("MainScan", "Failed"))["Duration"], 59) << "measured from the same start";
}

TEST(DashboardDiskHealthCode, MapsSmartTextsCaseInsensitivelyWithoutTrimming)
{
    struct Case {
        const char* text;
        int code;
    };
    // Case does not matter ("healthy", "FAILED"). A leading space gives -1, since the text is not
    // trimmed, and unknown or empty text gives -1.
    for (const Case& c : {Case{"Verified", 0}, Case{"OK", 0}, Case{"healthy", 0}, Case{"Failing", 1}, Case{"FAILED", 1},
                          Case{"Not Supported", -1}, Case{" Verified", -1}, Case{"", -1}})
        EXPECT_EQ(DashboardSharedViewModel::diskHealthStatusCode(QString::fromUtf8(c.text)), c.code) << c.text;
}
