/*
 * Drives the real application shell through ShellHarness to check the Cleanup section's leave
 * guard. The guard is registered with the navigation preferences only while a Cleanup route is
 * current. It asks for confirmation according to the status, only when leaving the section, and
 * lets moves within it pass. The tests also check that confirming a leave during a scan cancels
 * the scan and resets the section while a shared history file survives, and that each card opens
 * its category's review page. The state under test lives in the shared view model reached through
 * shell.cleanup(); cases reset it or set its status directly.
 */
#include "screens/cleanup/CleanupSharedViewModel.h"
#include "screens/cleanup/CleanupViewModel.h"
#include "shared/model/CleanupUiSubStepId.h"

#include "support/window/ShellHarness.h"
#include "shell/navigation/DSMainWindowWrapper.h"
#include "shell/navigation/NavigationPreferences.h"
#include "shell/navigation/Router.h"

#include <QFile>

#include <gtest/gtest.h>

namespace {

using namespace Routes;

// Two routes lie inside the section and two outside it; the tests pair them as the from and to of
// a move.
const Route cleanupHome = Route::cleanup(Cleanup::Route::home());
const Route duplicatesReview = Route::cleanup(Cleanup::Route::detailOf(Cleanup::Detail::duplicates));
const Route dashboardHome = Route::dashboard(Dashboard::home());
const Route securityHome = Route::security(Security::Route::home());

// This is a completed cleanup result with junk found. Storing it gives the completed statuses
// results that a leave would discard.
StepResult cleanupResult()
{
    CleanupScanData data;
    data.junkFilesCount = 2;
    return StepResult{DashboardMainStep::cleanup, StepState::completed, ScanStepData(data)};
}

class CleanupLeaveGuardTest : public testing::Test {
protected:
    // A missing guard fails the expectation and counts as allow, so the rest of the case still
    // runs.
    LeaveDecision evaluate(const Route& from, const Route& to) const
    {
        const auto guard = shell.application->navigationPreferences().leaveGuard();
        EXPECT_TRUE(guard.has_value());
        return guard ? guard->box->evaluate(from, to) : LeaveDecision::allow();
    }

    CleanupSharedViewModel& shared() const { return *shell.cleanup().sharedViewModel(); }

    ShellHarness shell;
};

// No guard exists before entering. The guard appears on entering, survives the move to a review,
// and is gone once the dashboard is current.
TEST_F(CleanupLeaveGuardTest, TheGuardCountsOnlyWhileTheSectionIsOnScreen)
{
    EXPECT_FALSE(shell.application->navigationPreferences().leaveGuard().has_value());
    shell.application->router().go(cleanupHome);
    EXPECT_TRUE(shell.application->navigationPreferences().leaveGuard().has_value());
    EXPECT_TRUE(shell.application->navigationPreferences().featureWillLeave().has_value());
    shell.application->router().go(duplicatesReview);
    EXPECT_TRUE(shell.application->navigationPreferences().leaveGuard().has_value()) << "a review keeps the guard";
    shell.application->router().go(dashboardHome);
    EXPECT_FALSE(shell.application->navigationPreferences().leaveGuard().has_value());
}

// Leaving asks only while a scan or fix runs, or after a completion that has stored results.
// Completions without results, failures and cancels leave freely. Moves inside the section, and
// moves between two other sections, are always allowed.
TEST_F(CleanupLeaveGuardTest, MovesInsideTheSectionAreNeverAskedAndLeavingAsksByStatus)
{
    shell.application->router().go(cleanupHome);
    const QString scanning = QStringLiteral("A Cleanup scan is in progress. Leave this page?");
    const QString scanned = QStringLiteral("Scan results are ready. Leaving Cleanup will discard them. Continue?");
    const QString fixing = QStringLiteral("Cleaning is in progress. Leave this page?");
    const QString fixed = QStringLiteral("Cleaning results are ready. Leaving Cleanup will discard them. Continue?");
    struct Case {
        ActionStatus status;
        bool withResults;
        std::optional<QString> message;
    };
    const std::vector<Case> cases{
        {ActionStatus::idle, false, std::nullopt},          {ActionStatus::scanning, false, scanning},
        {ActionStatus::scanCompleted, true, scanned},        {ActionStatus::scanCompleted, false, std::nullopt},
        {ActionStatus::fixing, false, fixing},               {ActionStatus::fixCompleted, true, fixed},
        {ActionStatus::fixCompleted, false, std::nullopt},   {ActionStatus::scanFailed, true, std::nullopt},
        {ActionStatus::scanCanceled, true, std::nullopt},    {ActionStatus::fixFailed, true, std::nullopt},
        {ActionStatus::fixCanceled, true, std::nullopt},
    };
    for (const Case& c : cases) {
        // The reset comes first, so neither results nor a status carry over from the previous
        // case.
        shared().resetScanState();
        if (c.withResults) {
            // A start ends the reset's hiding of results; the scan itself is not wanted.
            testsupport::runTask(shared().startScan());
            // The scan is canceled at once and the test waits for scanCanceled. This way the
            // engine has stopped before the result is stored and the status is overridden.
            shared().scanEngine().cancelScan();
            ASSERT_TRUE(testsupport::waitUntil([&] { return shared().scanStatus() == ActionStatus::scanCanceled; }));
            shared().storeStepResult(cleanupResult());
        }
        // This sets the status directly; no scan or fix runs for it.
        shared().updateStatus(c.status);
        const LeaveDecision expected = c.message ? LeaveDecision::confirm(*c.message) : LeaveDecision::allow();
        EXPECT_EQ(evaluate(cleanupHome, dashboardHome), expected) << int(c.status) << " " << c.withResults;
        EXPECT_EQ(evaluate(duplicatesReview, securityHome), expected) << int(c.status);
        EXPECT_EQ(evaluate(cleanupHome, duplicatesReview), LeaveDecision::allow()) << int(c.status);
        EXPECT_EQ(evaluate(duplicatesReview, cleanupHome), LeaveDecision::allow()) << int(c.status);
        EXPECT_EQ(evaluate(dashboardHome, securityHome), LeaveDecision::allow()) << int(c.status);
    }
}

// With the automatic policy, the leave stops at the confirm dialog and the route stays on Cleanup.
// Confirming moves to the dashboard, leaves the status idle and stops the engine.
TEST_F(CleanupLeaveGuardTest, LeavingWhileScanningAsksThenCancelsAndResetsButKeepsTheHistory)
{
    DSMainWindowWrapper& navigation = *shell.application->navigation();
    shell.application->router().go(cleanupHome);
    // The file is written before the scan starts, so finding it afterwards with "{}" intact shows
    // that the leave did not remove or rewrite it.
    const QString history = shell.home.writeFile(QStringLiteral(".local/share/Redivodivi/dashboard_scan_history.json"),
                                                 "{}");
    testsupport::runTask(shared().startScan());
    ASSERT_EQ(shared().scanStatus(), ActionStatus::scanning);

    navigation.navigateAction()(NavigationType::go(dashboardHome), ConfirmPolicy::automatic());
    ASSERT_TRUE(testsupport::waitUntil([&] { return navigation.showConfirmDialog(); }));
    EXPECT_EQ(navigation.confirmDialogMessage(), QStringLiteral("A Cleanup scan is in progress. Leave this page?"));
    EXPECT_EQ(shell.application->router().currentRoute(), cleanupHome);

    navigation.leave();
    ASSERT_TRUE(testsupport::waitUntil([&] { return shell.application->router().currentRoute() == dashboardHome; }));
    EXPECT_EQ(shared().scanStatus(), ActionStatus::idle);
    EXPECT_FALSE(shared().scanEngine().isScanning());
    // The history is every section's: the next start still greets a user who scanned.
    testsupport::processEventsFor(std::chrono::milliseconds(500));
    QFile kept(history);
    ASSERT_TRUE(kept.open(QIODevice::ReadOnly)) << "the leave removed the shared history";
    EXPECT_EQ(kept.readAll(), QByteArray("{}"));

    // Back again: the same section, idle, and nothing to ask on leaving.
    shell.application->router().go(cleanupHome);
    EXPECT_EQ(evaluate(cleanupHome, dashboardHome), LeaveDecision::allow());
}

// Each card id must reach its review route without a dialog, even while scanning, and that route
// must load the category's own QML page. An id with no category maps to no review.
TEST_F(CleanupLeaveGuardTest, ACardOpensItsCategorysReview)
{
    shell.application->router().go(cleanupHome);
    struct Case {
        CleanupUiSubStepId card;
        Cleanup::Detail review;
        QUrl page;
    };
    const QString reviews(QStringLiteral("qrc:/qt/qml/Vuruvizid/Review/"));
    const std::vector<Case> cases{
        {CleanupUiSubStepId::junkFiles, Cleanup::Detail::junkFiles, QUrl(reviews + "CleanupJunkDetailView.qml")},
        {CleanupUiSubStepId::largeAndOldFiles, Cleanup::Detail::largeAndOldFiles,
         QUrl(reviews + "LargeOldReviewPage.qml")},
        {CleanupUiSubStepId::duplicateFiles, Cleanup::Detail::duplicates, QUrl(reviews + "DuplicatesReviewPage.qml")}};
    for (const Case& c : cases) {
        // Setting the status to scanning makes a dialog possible, so the absence of one shows that
        // the move is not asked.
        shared().updateStatus(ActionStatus::scanning);  // moves inside the section are never asked
        shell.cleanup().openReview(int(c.card));
        const Route review = Route::cleanup(Cleanup::Route::detailOf(c.review));
        EXPECT_TRUE(testsupport::waitUntil([&] { return shell.application->router().currentRoute() == review; }))
            << int(c.card);
        EXPECT_FALSE(shell.application->navigation()->showConfirmDialog());
        EXPECT_EQ(shell.application->routePages().pageFor(review).component, c.page) << int(c.card);
        shell.application->router().go(cleanupHome);
    }
    EXPECT_EQ(shell.application->routePages().pageFor(cleanupHome).component,
              QUrl(QStringLiteral("qrc:/qt/qml/Vuruvizid/Cleanup/CleanupPage.qml")));
    EXPECT_EQ(CleanupViewModel::reviewDetailFor(7), std::nullopt);
    shared().updateStatus(ActionStatus::idle);
}

} // namespace
