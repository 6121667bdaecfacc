/*
 * Checks the dashboard section's leave rules and navigation through the fixture's fakes. Two pure
 * tables first pin leaveConfirmationMessage and hasDiscardableResults by status and results. The
 * fixture tests then drive the section: each puts the shared flow in a status, either with
 * holdFlow or with a real scan over the fakes. They read what the section did from the recorded
 * navigations, the status seen at each one and the fakes' call counters. Tests that replace
 * prepareAreas call dashboard->reset() afterwards, so the next shared view model is built with the
 * new fake behaviour.
 */
#include "DashboardSectionFixture.h"

#include "shell/navigation/LeaveGuardBox.h"

#include <QEvent>
#include <QPointer>

namespace {

using Status = ActionStatus;
using Dashboard = Routes::Dashboard;

// The confirmation texts the leave rules pick from; the tables compare exact strings, so a wording
// change fails every row that uses it.
const QString homeMessage = QStringLiteral("Scan results are ready. Leaving Dashboard Home will discard them. Continue?");
const QString scanningMessage = QStringLiteral("A Dashboard scan is in progress. Leave this section?");
const QString scanResultsMessage = QStringLiteral("Scan results are ready. Leaving Dashboard will discard them. Continue?");
const QString fixingMessage = QStringLiteral("An optimization is in progress. Leave this section?");
const QString fixResultsMessage =
    QStringLiteral("Optimization results are ready. Leaving Dashboard will discard them. Continue?");

// Rows give fromHome, the flow's status, whether results are stored, and the expected text or
// none. With fromHome set, only stored results matter, whatever the status: idle with results
// still asks with homeMessage, and scanCompleted without results asks nothing. Otherwise a running
// scan or fix asks even without results. A finished scan or fix asks only with results, and idle,
// failed or cancelled flows do not ask.
TEST(DashboardLeaveMessages, ByTargetStatusAndResults)
{
    const struct {
        bool fromHome;
        Status status;
        bool results;
        std::optional<QString> message;
    } cases[] = {
        {true, Status::scanning, true, homeMessage},
        {true, Status::fixFailed, true, homeMessage},
        {true, Status::idle, true, homeMessage},
        {true, Status::scanCompleted, false, std::nullopt},
        {false, Status::scanning, false, scanningMessage},
        {false, Status::scanning, true, scanningMessage},
        {false, Status::scanCompleted, true, scanResultsMessage},
        {false, Status::fixing, false, fixingMessage},
        {false, Status::fixCompleted, true, fixResultsMessage},
        {false, Status::scanCompleted, false, std::nullopt},
        {false, Status::fixCompleted, false, std::nullopt},
        {false, Status::idle, true, std::nullopt},
        {false, Status::scanFailed, true, std::nullopt},
        {false, Status::scanCanceled, true, std::nullopt},
        {false, Status::fixFailed, true, std::nullopt},
        {false, Status::fixCanceled, true, std::nullopt},
    };
    // The streamed values name the failing row, since the rows carry no labels.
    for (const auto& c : cases)
        EXPECT_EQ(DashboardViewModel::leaveConfirmationMessage(c.fromHome, c.status, c.results), c.message)
            << c.fromHome << " " << int(c.status) << " " << c.results;
}

// Results are discardable only when stored and no scan or fix runs. Scanning or fixing with
// results gives false, and any finished or failed status with results gives true. A flow without
// results, as in the scanCompleted and idle rows, has nothing to discard.
TEST(DashboardLeaveMessages, DiscardableResultsOnlyWhenNothingRuns)
{
    const struct {
        Status status;
        bool results;
        bool discardable;
    } cases[] = {
        {Status::scanning, true, false},     {Status::fixing, true, false},      {Status::scanCompleted, true, true},
        {Status::fixCompleted, true, true},  {Status::fixFailed, true, true},    {Status::scanFailed, true, true},
        {Status::scanCompleted, false, false}, {Status::idle, false, false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(DashboardViewModel::hasDiscardableResults(c.status, c.results), c.discardable) << int(c.status);
}

using DashboardSection = DashboardSectionFixture;

// Joins route pairs to the message rules. A from outside the dashboard is allowed, and a to
// outside the dashboard uses the section wording for the flow. Going to the dashboard home asks
// with homeMessage when results exist and nothing runs, and asks with fixingMessage while a fix
// runs. Going to another dashboard page keeps the flow and is allowed.
TEST_F(DashboardSection, LeaveGuardByRouteAndFlow)
{
    const Route home = dashboardRoute(Dashboard::home());
    const Route results = dashboardRoute(Dashboard::action());
    const Route scan = dashboardRoute(Dashboard::scan());
    const Route cleanup = Route::cleanup(Routes::Cleanup::Route::home());
    // A detail page under the dashboard, standing for the pages that keep the flow.
    const Route review = dashboardRoute(Dashboard::cleanup(Routes::Cleanup::Detail::duplicates));
    const struct {
        Status status;
        bool results;
        Route from;
        Route to;
        std::optional<QString> message;
    } cases[] = {
        // Leaving from another section is none of the dashboard's business.
        {Status::scanCompleted, true, cleanup, home, std::nullopt},
        // Another section: the section's words for its flow.
        {Status::scanCompleted, true, results, cleanup, scanResultsMessage},
        {Status::scanning, false, scan, cleanup, scanningMessage},
        {Status::fixing, true, results, cleanup, fixingMessage},
        {Status::idle, false, home, cleanup, std::nullopt},
        // The dashboard home discards results that are present.
        {Status::scanCompleted, true, results, home, homeMessage},
        {Status::fixCompleted, true, results, home, homeMessage},
        // The scan page's cancel goes home while the status still reads scanning.
        {Status::scanning, true, scan, home, std::nullopt},
        {Status::scanCompleted, false, results, home, std::nullopt},
        // Going home would cancel a running fix: asked like leaving the section.
        {Status::fixing, true, results, home, fixingMessage},
        // Other dashboard pages keep the flow.
        {Status::scanCompleted, true, results, review, std::nullopt},
        {Status::fixing, true, results, scan, std::nullopt},
    };
    for (const auto& c : cases) {
        // Each row starts from a reset view model, so no status or result from the previous row
        // leaks in.
        dashboard->reset();
        holdFlow(c.status, c.results);
        // evaluateLeave is asked directly, without moving the router, so only the route pair and
        // the held flow decide.
        const LeaveDecision decision = section->evaluateLeave(c.from, c.to);
        // A row with a message expects a confirm carrying exactly that text; a row without one
        // expects a plain allow.
        const LeaveDecision expected = c.message ? LeaveDecision::confirm(*c.message) : LeaveDecision::allow();
        EXPECT_EQ(decision, expected) << qPrintable(c.from.description() + " → " + c.to.description()) << " "
                                      << int(c.status) << " " << qPrintable(decision.logDescription());
    }
}

// The guard and the willLeave hook are published into the navigation preferences only while the
// router is on a dashboard route. Going to Cleanup clears both, and going back home puts the guard
// back.
TEST_F(DashboardSection, PublishesItsGuardOnlyWhileOnScreen)
{
    ASSERT_TRUE(preferences.leaveGuard());
    ASSERT_TRUE(preferences.featureWillLeave());
    holdFlow(Status::scanCompleted, true);
    // The published box answers like evaluateLeave: leaving the results page for Security, after a
    // scan with results, asks first.
    EXPECT_TRUE(preferences.leaveGuard()->box->evaluate(dashboardRoute(Dashboard::action()),
                                                        Route::security(Routes::Security::Route::home()))
                    .isConfirm());

    router.go(Route::cleanup(Routes::Cleanup::Route::home()));
    EXPECT_FALSE(preferences.leaveGuard());
    EXPECT_FALSE(preferences.featureWillLeave());
    router.go(dashboardRoute(Dashboard::home()));
    EXPECT_TRUE(preferences.leaveGuard());
}

// Running the willLeave hook's onLeave task replaces the shared view model with one that is idle
// and holds no results.
TEST_F(DashboardSection, LeavingTheSectionStartsItOver)
{
    holdFlow(Status::scanCompleted, true);
    const QPointer<DashboardSharedViewModel> before = &shared();
    testsupport::runTask(preferences.featureWillLeave()->box->onLeave());
    // before.data() reads null once the old model is deleted, so the inequality holds whether or
    // not it still exists.
    EXPECT_NE(&shared(), before.data());
    EXPECT_EQ(shared().scanStatus(), Status::idle);
    EXPECT_TRUE(shared().scanResults().empty());
}

TEST_F(DashboardSection, CheckOnHomeNavigatesOnceThenStartsTheScan)
{
    // homeShown comes first, as when the page appears, before the access check is asked for.
    section->homeShown();
    dashboard->homeViewModel()->checkAccessBeforeScan();
    // The access check consumes the scan request, so shouldShowScanView is false again, and it
    // navigates exactly once.
    EXPECT_FALSE(dashboard->homeViewModel()->shouldShowScanView()) << "the request is taken";
    ASSERT_EQ(navigations.size(), 1u);
    EXPECT_EQ(navigations[0], dashboardRoute(Dashboard::scan()));
    EXPECT_EQ(statusAtNavigation[0], Status::idle) << "the navigation is issued before the scan starts";
    // The flow reads scanning as soon as the scan is asked for; the engine's
    // run, and the area's scan with it, begins later from the event loop.
    ASSERT_TRUE(testsupport::waitUntil([&] { return shared().scanStatus() == Status::scanning; }));
    // By the time the flow reads scanning, the section reports the scan page.
    EXPECT_EQ(section->page(), DashboardView::Page::Scan);
    // The area's scan starts after the status changes; waiting for it and then checking for
    // exactly one call shows the scan is started once.
    ASSERT_TRUE(testsupport::waitUntil([&] { return areas.back().cleanup->scanCalls >= 1; }));
    EXPECT_EQ(areas.back().cleanup->scanCalls, 1);
}

// A smartScan notification takes the same path as the home button: one navigation to the scan
// page, issued while still idle, then the flow reaches scanning.
TEST_F(DashboardSection, SmartScanNotificationNavigatesOnceThenStartsTheScan)
{
    notifications.post(QStringLiteral("smartScan"));
    ASSERT_EQ(navigations.size(), 1u);
    EXPECT_EQ(navigations[0], dashboardRoute(Dashboard::scan()));
    EXPECT_EQ(statusAtNavigation[0], Status::idle);
    ASSERT_TRUE(testsupport::waitUntil([&] { return shared().scanStatus() == Status::scanning; }));
}

// A finished flow refuses a new start until it is left; the reminder's scan
// must not leave the scan page waiting for one that never comes.
TEST_F(DashboardSection, SmartScanOverAFinishedFlowStartsTheSectionOverFirst)
{
    // Each finished status is tried on a fresh flow marked as started and holding results. The
    // notification must replace that flow with a new shared view model that has no results,
    // navigate once and still reach scanning.
    for (Status finished : {Status::scanCompleted, Status::fixFailed, Status::fixCompleted, Status::scanCanceled}) {
        dashboard->reset();
        // A scan that has run: the flow counts as started until it is left.
        shared().setIsScanStarted(true);
        holdFlow(finished, true);
        const QPointer<DashboardSharedViewModel> old = &shared();
        // Cleared so the count checked below covers this iteration only.
        navigations.clear();

        notifications.post(QStringLiteral("smartScan"));
        ASSERT_EQ(navigations.size(), 1u) << int(finished);
        ASSERT_TRUE(testsupport::waitUntil([&] { return shared().scanStatus() == Status::scanning; }))
            << "status " << qPrintable(DashboardSharedViewModel::statusName(shared().scanStatus()));
        EXPECT_NE(&shared(), old.data());
        EXPECT_TRUE(shared().scanResults().empty());
    }
}

TEST_F(DashboardSection, SmartScanLeavesARunningFixAlone)
{
    // The cleanup scan no longer holds, so the flow can reach scanCompleted; the performance fix
    // holds instead, keeping the flow in fixing.
    prepareAreas = [](Areas& fresh) { fresh.performance->fixBehaviour = FakeBehaviour::holdUntilReleased; };
    dashboard->reset();
    testsupport::runTask(shared().startScan());
    ASSERT_TRUE(testsupport::waitUntil([&] { return shared().scanStatus() == Status::scanCompleted; }));
    shared().startFix();
    ASSERT_TRUE(testsupport::waitUntil([&] { return areas.back().performance->fixCalls == 1; }));
    const QPointer<DashboardSharedViewModel> fixing = &shared();

    notifications.post(QStringLiteral("smartScan"));
    // Fifty milliseconds of events give any deferred reaction to the notification a chance to show
    // up before the checks.
    testsupport::processEventsFor(std::chrono::milliseconds(50));
    EXPECT_TRUE(navigations.empty());
    EXPECT_EQ(&shared(), fixing.data());
    EXPECT_EQ(shared().scanStatus(), Status::fixing);
}

TEST_F(DashboardSection, TabNotificationsOpenTheirSections)
{
    // Only the two known tab names navigate, in posting order; an unknown name is ignored.
    notifications.post(QStringLiteral("performanceTab"));
    notifications.post(QStringLiteral("cleanUpTab"));
    notifications.post(QStringLiteral("somethingElse"));
    ASSERT_EQ(navigations.size(), 2u);
    EXPECT_EQ(navigations[0], Route::performance(Routes::Performance::Route::home()));
    EXPECT_EQ(navigations[1], Route::cleanup(Routes::Cleanup::Route::home()));
}

TEST_F(DashboardSection, ScanPageHandsOverOnCompletionOnly)
{
    // Statuses are pushed straight into the shared model while the scan page is current. Scanning,
    // scanFailed and scanCanceled cause no navigation; only scanCompleted hands over, once, to the
    // action page.
    router.go(dashboardRoute(Dashboard::scan()));
    shared().updateStatus(Status::scanning);
    shared().updateStatus(Status::scanFailed);
    shared().updateStatus(Status::scanCanceled);
    EXPECT_TRUE(navigations.empty()) << "the page stays on a failed or cancelled scan";
    shared().updateStatus(Status::scanCompleted);
    ASSERT_EQ(navigations.size(), 1u);
    EXPECT_EQ(navigations[0], dashboardRoute(Dashboard::action()));
}

TEST_F(DashboardSection, ScanPageCancelStopsTheScanAndGoesHome)
{
    // With waitForCancel the area scan stays running until cancelled.
    prepareAreas = [](Areas& fresh) { fresh.cleanup->scanBehaviour = FakeBehaviour::waitForCancel; };
    dashboard->reset();
    router.go(dashboardRoute(Dashboard::scan()));
    testsupport::runTask(shared().startScan());
    ASSERT_TRUE(testsupport::waitUntil([&] { return areas.back().cleanup->scanCalls == 1; }));

    // The checks follow with no wait: cancelScan forwards one cancel to the area, clears
    // isScanStarted and navigates home before it returns.
    section->cancelScan();
    EXPECT_EQ(areas.back().cleanup->cancelScanCalls, 1);
    EXPECT_FALSE(shared().isScanStarted());
    ASSERT_EQ(navigations.size(), 1u);
    EXPECT_EQ(navigations[0], dashboardRoute(Dashboard::home()));
}

TEST_F(DashboardSection, ResultsButtonCancelsAScanAndGoesHome)
{
    prepareAreas = [](Areas& fresh) { fresh.cleanup->scanBehaviour = FakeBehaviour::waitForCancel; };
    dashboard->reset();
    router.go(dashboardRoute(Dashboard::action()));
    testsupport::runTask(shared().startScan());
    // On the action page during a running scan, the results button cancels the scan and goes home.
    // The navigation may come from the event loop, so the test waits for it.
    section->resultsAction();
    ASSERT_TRUE(testsupport::waitUntil([&] { return navigations.size() == 1; }));
    EXPECT_EQ(navigations[0], dashboardRoute(Dashboard::home()));
}

TEST_F(DashboardSection, ResultsButtonAfterAFixScansAgainAndOpensTheScanPage)
{
    router.go(dashboardRoute(Dashboard::action()));
    holdFlow(Status::fixCompleted, true);
    // After a completed fix the results button navigates to the scan page and scans again. areas
    // keeps one entry, so no new shared view model was built for the new scan.
    section->resultsAction();
    ASSERT_TRUE(testsupport::waitUntil([&] { return navigations.size() == 1; }));
    EXPECT_EQ(navigations[0], dashboardRoute(Dashboard::scan()));
    ASSERT_TRUE(testsupport::waitUntil([&] { return areas.back().cleanup->scanCalls == 1; }));
    EXPECT_EQ(areas.size(), 1u) << "the same flow scans again";
}

} // namespace
