/*
 * Checks how the cleanup call-to-action button behaves in each flow status. For each status the
 * tests look at which of the three callbacks runs, which analytics button is logged, whether an
 * access bookmark gets stored, what stays pending and which status follows. The fixture puts a
 * junk file in the fake home and builds the view model over the shared state and the access
 * manager. `arriveAt` forces the shared flow into a chosen status with a chosen result before each
 * press. The last tests cover the access alert: a pending action resumes once after a grant
 * through settings, and canceling leaves nothing to resume.
 */
#include "screens/cleanup/CleanupActionViewModel.h"

#include "CleanupScreenFixture.h"

#include "shared/permissions/AccessPermissionsManager.h"
#include "shared/storage/UserDefaults.h"

namespace {

using Pending = CleanupActionViewModel::PendingCTA;

class CleanupCallToActionTest : public CleanupScreenTest {
protected:
    // Counts how often each callback passed to `handleCTA` ran.
    struct Calls {
        int start = 0;
        int cancel = 0;
        int completed = 0;
    };

    CleanupCallToActionTest()
    {
        // 1'200 bytes in the trash gives a real scan something to find. The view model is created
        // after the file exists.
        home.writeFile(QStringLiteral(".local/share/Trash/files/old-notes.txt"), QByteArray(1'200, 'b'));
        action = std::make_unique<CleanupActionViewModel>(&shared(), &cleanup->accessManager());
    }

    void press()
    {
        action->handleCTA([this] { ++calls.start; }, [this] { ++calls.cancel; }, [this] { ++calls.completed; });
    }

    // Looks up stored bookmark data under the key that the presses under test are expected to
    // fill.
    bool hasBookmark() const
    {
        return FileAccessPermissionsService(QStringLiteral("SecurityScopedBookmarkKey")).storedBookmarkData().has_value();
    }

    // The flow as an engine leaves it: `status` with a cleanup result of `junkFiles`.
    void arriveAt(ActionStatus status, std::int64_t junkFiles)
    {
        // A real scan is started and then canceled, and the code waits for scanCanceled so no
        // engine is still running. Only then are the result and status overwritten, with
        // `junkFiles` and `junkFiles * 100` passed to `cleanupResult`. Clearing analytics leaves
        // only the press's own events.
        testsupport::runTask(shared().startScan());
        shared().scanEngine().cancelScan();
        ASSERT_TRUE(testsupport::waitUntil([&] { return shared().scanStatus() == ActionStatus::scanCanceled; }));
        shared().storeStepResult(cleanupResult(junkFiles, junkFiles * 100));
        shared().updateStatus(status);
        analytics->events.clear();
    }

    bool becomes(ActionStatus status)
    {
        return testsupport::waitUntil([&] { return shared().scanStatus() == status; });
    }

    std::unique_ptr<CleanupActionViewModel> action;
    Calls calls;
};

// During a scan the press only cancels: the start callback stays untouched and the flow ends
// canceled.
TEST_F(CleanupCallToActionTest, WhileScanningThePressCancelsTheScan)
{
    testsupport::runTask(shared().startScan());
    analytics->events.clear();
    press();
    EXPECT_EQ(calls.cancel, 1);
    EXPECT_EQ(calls.start, 0);
    EXPECT_EQ(analytics->buttons(), std::vector<std::string>{"CancelScan"});
    EXPECT_TRUE(becomes(ActionStatus::scanCanceled));
}

TEST_F(CleanupCallToActionTest, WhileCleaningThePressCancelsTheClean)
{
    arriveAt(ActionStatus::scanCompleted, 1);
    ASSERT_TRUE(shared().autoFixJunk());
    analytics->events.clear();
    press();
    EXPECT_EQ(calls.cancel, 1);
    EXPECT_EQ(analytics->buttons(), std::vector<std::string>{"CancelFix"});
    // The test waits for the flow to leave fixing instead of naming the status it lands in.
    EXPECT_TRUE(testsupport::waitUntil([&] { return shared().scanStatus() != ActionStatus::fixing; }));
}

// With no junk the press starts a scan directly. `pendingCTA` stays startScan and no bookmark is
// written.
TEST_F(CleanupCallToActionTest, AfterAScanWithoutJunkThePressScansAgainWithoutTheBookmark)
{
    arriveAt(ActionStatus::scanCompleted, 0);
    press();
    EXPECT_EQ(calls.start, 1);
    EXPECT_EQ(action->pendingCTA(), Pending::startScan) << "left set while the new scan starts";
    EXPECT_FALSE(hasBookmark());
    EXPECT_TRUE(becomes(ActionStatus::scanning));
    EXPECT_EQ(analytics->buttons(), std::vector<std::string>{"StartScan"});
    shared().scanEngine().cancelScan();
}

// With junk the bookmark is made and the clean starts within the same call. The status is already
// fixing when `press` returns.
TEST_F(CleanupCallToActionTest, AfterAScanWithJunkThePressMakesTheBookmarkAndCleansJunkAutomatically)
{
    arriveAt(ActionStatus::scanCompleted, 3);
    press();
    EXPECT_TRUE(hasBookmark());
    EXPECT_EQ(action->pendingCTA(), std::nullopt) << "the bookmark step completes inside the press";
    EXPECT_EQ(calls.start, 1);
    EXPECT_EQ(shared().scanStatus(), ActionStatus::fixing);
    EXPECT_EQ(analytics->buttons(), std::vector<std::string>{"CleanJunkFiles"});
    EXPECT_TRUE(testsupport::waitUntil([&] { return shared().scanStatus() != ActionStatus::fixing; }));
}

TEST_F(CleanupCallToActionTest, AfterAFailedCleanWithJunkThePressCleansAgain)
{
    arriveAt(ActionStatus::fixFailed, 2);
    press();
    EXPECT_EQ(shared().scanStatus(), ActionStatus::fixing);
    EXPECT_EQ(analytics->buttons(), std::vector<std::string>{"CleanJunkFiles"});
    EXPECT_TRUE(testsupport::waitUntil([&] { return shared().scanStatus() != ActionStatus::fixing; }));
}

// After a finished clean only the completion callback runs, yet the flow still moves on to a new
// scan.
TEST_F(CleanupCallToActionTest, AfterACompletedCleanThePressReportsCompletionAndScansAgain)
{
    arriveAt(ActionStatus::fixCompleted, 2);
    press();
    EXPECT_EQ(calls.completed, 1);
    EXPECT_EQ(calls.start, 0);
    EXPECT_TRUE(becomes(ActionStatus::scanning));
    shared().scanEngine().cancelScan();
}

TEST_F(CleanupCallToActionTest, WhileIdleThePressMakesTheBookmarkThenScans)
{
    // Each pass cancels its scan and waits for scanCanceled so the next `arriveAt` starts from a
    // quiet engine. The start callback therefore adds up to 3 over the loop.
    for (const ActionStatus status : {ActionStatus::idle, ActionStatus::scanFailed, ActionStatus::scanCanceled}) {
        arriveAt(status, 0);
        press();
        EXPECT_TRUE(hasBookmark());
        EXPECT_EQ(action->pendingCTA(), std::nullopt);
        EXPECT_TRUE(becomes(ActionStatus::scanning)) << int(status);
        shared().scanEngine().cancelScan();
        ASSERT_TRUE(becomes(ActionStatus::scanCanceled));
    }
    EXPECT_EQ(calls.start, 3);
}

// An engine can report a finished status after a reset hid the results: the
// press then reads no junk and starts a new scan, and nothing reads the
// missing summary.
TEST_F(CleanupCallToActionTest, WithoutASummaryAFinishedStatusReadsAsNoJunk)
{
    for (const ActionStatus status : {ActionStatus::scanCompleted, ActionStatus::fixFailed, ActionStatus::fixCanceled}) {
        arriveAt(status, 4);
        shared().resetScanState();
        shared().updateStatus(status);
        // After the reset no summary is left, while the status again claims a finished step.
        ASSERT_EQ(shared().cleanupScanData(), std::nullopt);
        EXPECT_EQ(action->headerModel().scanResult, std::nullopt);
        if (status == ActionStatus::scanCompleted) {
            EXPECT_EQ(action->footerTitle(), QStringLiteral("Scan Again"));
            EXPECT_EQ(action->headerTitle(), QStringLiteral("Your Computer is Clean and Organized"));
        }
        press();
        EXPECT_EQ(action->pendingCTA(), Pending::startScan);
        EXPECT_TRUE(becomes(ActionStatus::scanning)) << int(status);
        shared().scanEngine().cancelScan();
        ASSERT_TRUE(becomes(ActionStatus::scanCanceled));
    }
}

// All three cards mirror one shared status and result. The first card is junk files and the last
// is duplicate files. A reset returns every card to idle without data.
TEST_F(CleanupCallToActionTest, TheCardsShareOneStateAndTheHeaderProgressIsZeroAtRest)
{
    arriveAt(ActionStatus::scanCompleted, 3);
    ASSERT_EQ(action->cards().size(), 3u);
    for (const CleanupCardModel& card : action->cards()) {
        EXPECT_EQ(card.uiState, CardState::scanCompleted);
        EXPECT_EQ(card.scanData->junkFilesCount, 3);
    }
    EXPECT_EQ(action->cards()[0].type, CleanupUiSubStepId::junkFiles);
    EXPECT_EQ(action->cards()[2].type, CleanupUiSubStepId::duplicateFiles);
    EXPECT_EQ(action->headerModel().progress, 0.0);

    shared().resetScanState();
    for (const CleanupCardModel& card : action->cards()) {
        EXPECT_EQ(card.scanData, std::nullopt) << "a reset hides the result";
        EXPECT_EQ(card.uiState, CardState::idle);
    }
}

TEST_F(CleanupCallToActionTest, AGrantAfterOpenSettingsResumesThePendingActionOnce)
{
    // Nothing pending: a resume calls nothing.
    action->handleCTA([this] { ++calls.start; }, {}, {});
    ASSERT_TRUE(becomes(ActionStatus::scanning));
    shared().scanEngine().cancelScan();
    ASSERT_TRUE(becomes(ActionStatus::scanCanceled));
    calls.start = 0;
    // The scan started by the press leaves nothing pending, so a resume calls nothing.
    action->resumePendingCTA();
    EXPECT_EQ(calls.start, 0);

    action->setAccessAlertPresented(true);
    action->setPendingCTA(Pending::startScan);
    action->openSettings();
    EXPECT_TRUE(action->isWaitingForAccess());
    EXPECT_TRUE(cleanup->accessManager().isWaitingForAccess());
    // The recheck stands in for the app becoming active again after settings. The grant clears the
    // alert, the waiting flag and the pending action, and runs the start callback exactly once.
    cleanup->accessManager().recheckAccessAfterActivation();
    ASSERT_TRUE(testsupport::waitUntil([&] { return !action->isWaitingForAccess(); }));
    EXPECT_FALSE(action->isAccessAlertPresented());
    EXPECT_FALSE(cleanup->accessManager().isAccessAlertPresented());
    EXPECT_FALSE(cleanup->accessManager().isWaitingForAccess());
    EXPECT_EQ(action->pendingCTA(), std::nullopt);
    EXPECT_EQ(calls.start, 1);
    EXPECT_TRUE(becomes(ActionStatus::scanning));
    shared().scanEngine().cancelScan();
    ASSERT_TRUE(becomes(ActionStatus::scanCanceled));
}

// Canceling the alert drops the pending clean. A later recheck after canceling the wait therefore
// resumes neither a clean nor a scan, the status stays scanCompleted and no analytics are logged.
TEST_F(CleanupCallToActionTest, CancellingTheAlertLeavesNothingToResume)
{
    arriveAt(ActionStatus::scanCompleted, 3);
    action->setPendingCTA(Pending::autoFixJunk);
    action->setAccessAlertPresented(true);
    action->cancelAccessAlert();
    EXPECT_EQ(action->pendingCTA(), std::nullopt);
    EXPECT_FALSE(cleanup->accessManager().isAccessAlertPresented());

    action->openSettings();
    action->cancelWaitingForAccess();
    EXPECT_FALSE(cleanup->accessManager().isWaitingForAccess());
    cleanup->accessManager().recheckAccessAfterActivation();
    testsupport::processEventsFor(std::chrono::milliseconds(100));
    EXPECT_EQ(shared().scanStatus(), ActionStatus::scanCompleted) << "neither a clean nor a scan was resumed";
    EXPECT_TRUE(analytics->events.empty());
}

} // namespace
