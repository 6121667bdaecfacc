/*
 * Tests how the performance section ties its view model to navigation. They cover the leave
 * decision for a current route, a target route and an optional guard message, and the page each
 * subroute opens and whether it starts a scan. They also check that card taps navigate only when
 * the scan data has something to show, and that the leave guard is published to
 * NavigationPreferences between pageShown and pageHidden. Each section gets a view model made by
 * Fixture, passed as the raw pointer that release() gives up.
 */
#include "PerformanceTestSupport.h"

#include "screens/performance/PerformanceSection.h"
#include "shell/navigation/NavigationPreferences.h"
#include "support/QtTestLoop.h"

namespace {

using namespace performancetest;
using namespace Routes;
using Page = PerformanceSection::Page;

// Route builders for the table and checks below: the CPU and startup routes are detail subroutes
// inside the performance section, while the dashboard and cleanup homes lie outside it.
Route performanceHome() { return Route::performance(Performance::Route::home()); }
Route cpuPage() { return Route::performance(Performance::Route::detailOf(Performance::Detail::CPUOptimizer)); }
Route startupPage() { return Route::performance(Performance::Route::detailOf(Performance::Detail::startupManager)); }
Route dashboardHome() { return Route::dashboard(Dashboard::home()); }
Route cleanupHome() { return Route::cleanup(Cleanup::Route::home()); }

TEST(PerformanceSectionTest, LeaveGuardMatrix)
{
    const QString scanning = QStringLiteral("A performance scan is in progress. Leave this page?");
    struct Row {
        Route current, target;
        std::optional<QString> message;
        LeaveDecision decision;
    };
    // The rows pin the rule: leaving the section asks for confirmation only when the current route
    // is inside it, the target is outside it, and a message is given. Otherwise the move is
    // allowed.
    const Row rows[] = {
        {performanceHome(), dashboardHome(), scanning, LeaveDecision::confirm(scanning)},
        {cpuPage(), cleanupHome(), scanning, LeaveDecision::confirm(scanning)},
        {performanceHome(), dashboardHome(), std::nullopt, LeaveDecision::allow()},
        // Within the section nothing is asked, whatever the state.
        {performanceHome(), cpuPage(), scanning, LeaveDecision::allow()},
        {cpuPage(), performanceHome(), scanning, LeaveDecision::allow()},
        {startupPage(), cpuPage(), scanning, LeaveDecision::allow()},
        // A guard left over from another section does not speak for it.
        {dashboardHome(), cleanupHome(), scanning, LeaveDecision::allow()},
    };
    // The streamed route descriptions name the row that failed, since the loop alone would not.
    for (const Row& row : rows)
        EXPECT_EQ(PerformanceSection::evaluateLeave(row.current, row.target, row.message), row.decision)
            << row.current.logDescription().toStdString() << " → " << row.target.logDescription().toStdString();
}

TEST(PerformanceSectionTest, PageForEachRouteOfTheSection)
{
    Fixture fixture;
    // An empty navigate action and no preferences are enough here, because only the
    // subroute-to-page mapping is queried.
    PerformanceSection section(fixture.make().release(), {}, nullptr);
    EXPECT_EQ(section.pageForSubroute(performanceHome().subrouteDescription()), Page::Home);
    // The scan subroute shows the Home page like the plain home route; it differs only in that
    // startsScan answers true for it.
    EXPECT_EQ(section.pageForSubroute(Route::performance(Performance::Route::scan()).subrouteDescription()), Page::Home);
    EXPECT_EQ(section.pageForSubroute(cpuPage().subrouteDescription()), Page::CpuOptimizer);
    EXPECT_EQ(section.pageForSubroute(startupPage().subrouteDescription()), Page::StartupManager);
    EXPECT_TRUE(section.startsScan(Route::performance(Performance::Route::scan()).subrouteDescription()));
    EXPECT_FALSE(section.startsScan(performanceHome().subrouteDescription()));
}

TEST(PerformanceSectionTest, CardTapsOpenTheirPagesOnlyWithSomethingToShow)
{
    Fixture fixture;
    std::vector<NavigationType> moves;
    // Records each requested move in order and ignores the confirm policy, so the test can check
    // both the count and the sequence.
    NavigateAction navigate{[&](const NavigationType& type, const ConfirmPolicy&) { moves.push_back(type); }};

    // With no scan data at all, both taps return false.
    PerformanceSection empty(fixture.make().release(), navigate, nullptr);
    EXPECT_FALSE(empty.openCPUOptimizer());
    EXPECT_FALSE(empty.openStartupManager());

    // scanData() with no arguments has no heavy processes, and the only login entry is old (isNew
    // false). Neither page has anything to show, so both taps fail and nothing is recorded.
    PerformanceScanData quiet = scanData();
    quiet.startupItems = {loginEntry("/a.desktop", false)};
    PerformanceSection nothingToShow(fixture.make(quiet).release(), navigate, nullptr);
    EXPECT_FALSE(nothingToShow.openCPUOptimizer());
    EXPECT_FALSE(nothingToShow.openStartupManager());
    EXPECT_TRUE(moves.empty());

    // One heavy process and one new login entry make both taps succeed. goBack then adds a third
    // move, backOneStep, after the two go moves.
    PerformanceScanData busy = scanData({process(5, "busy")});
    busy.startupItems = {loginEntry("/a.desktop", true)};
    PerformanceSection full(fixture.make(busy).release(), navigate, nullptr);
    EXPECT_TRUE(full.openCPUOptimizer());
    EXPECT_TRUE(full.openStartupManager());
    full.goBack();
    ASSERT_EQ(moves.size(), 3u);
    EXPECT_EQ(moves[0], NavigationType::go(cpuPage()));
    EXPECT_EQ(moves[1], NavigationType::go(startupPage()));
    EXPECT_EQ(moves[2], NavigationType::backOneStep());
}

TEST(PerformanceSectionTest, PublishesItsGuardWhileShownAndResetsOnLeave)
{
    Fixture fixture;
    NavigationPreferences preferences;
    // The section is built with scan data, yet the guard stays unpublished until pageShown.
    PerformanceSection section(fixture.make(scanData()).release(), {}, &preferences);
    EXPECT_FALSE(preferences.leaveGuard());
    section.pageShown();
    ASSERT_TRUE(preferences.leaveGuard());
    ASSERT_TRUE(preferences.featureWillLeave());
    EXPECT_EQ(preferences.leaveGuard()->box->evaluate(performanceHome(), dashboardHome()),
              LeaveDecision::confirm(
                  QStringLiteral("Performance results are ready. Leaving Performance will discard them. Continue?")));
    // Running the published leave task clears the view model's scan data. With nothing left to
    // lose, the same guard then allows the move.
    auto leaving = preferences.featureWillLeave()->box->onLeave();
    testsupport::runTask(std::move(leaving));
    EXPECT_FALSE(section.viewModel()->performanceScanData());
    EXPECT_EQ(preferences.leaveGuard()->box->evaluate(performanceHome(), dashboardHome()), LeaveDecision::allow());
    // pageHidden withdraws both the guard and the leave hook from the preferences.
    section.pageHidden();
    EXPECT_FALSE(preferences.leaveGuard());
    EXPECT_FALSE(preferences.featureWillLeave());
}

} // namespace
