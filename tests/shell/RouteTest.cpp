/*
 * Checks the value behaviour of Route. A table covers its log name, printed form and background
 * image name for each kind of route. Equality and hashing are checked to depend on the detail
 * payload. Section membership is checked to depend only on the outer case.
 */
#include "ShellRoutes.h"

#include "shared/navigation/Route.h"

#include <gtest/gtest.h>

#include <unordered_set>

namespace {

using namespace Routes;
using namespace shelltest;

// One table row: a route and the three strings it must produce.
struct RouteNames {
    Route route;
    const char* logName;
    const char* printed;
    const char* background;
};

TEST(Route, LogNamesPrintedFormsAndBackgrounds)
{
    // Only the dashboard home uses background_dashboard, and every other row expects
    // background_action. Dashboard detail log names leave out the detail, while section detail log
    // names keep it, e.g. cleanup.detail.junkFilesTrash.
    const std::vector<RouteNames> table{
        {dashboardHome, "dashboard.home", "dashboard(home)", "background_dashboard"},
        {Route::dashboard(Dashboard::scan()), "dashboard.scan", "dashboard(scan)", "background_action"},
        {Route::dashboard(Dashboard::action()), "dashboard.action", "dashboard(action)", "background_action"},
        {Route::dashboard(Dashboard::cleanup(Cleanup::Detail::duplicates)), "dashboard.cleanupDetail",
         "dashboard(cleanupDetail(duplicates))", "background_action"},
        {Route::dashboard(Dashboard::performance(Performance::Detail::CPUOptimizer)), "dashboard.performanceDetail",
         "dashboard(performanceDetail(CPUOptimizer))", "background_action"},
        {Route::dashboard(Dashboard::security(Security::Detail::quarantine)), "dashboard.securityDetail",
         "dashboard(securityDetail(quarantine))", "background_action"},
        {Route::cleanup(Cleanup::Route::home()), "cleanup.home", "cleanup(home)", "background_action"},
        {Route::cleanup(Cleanup::Route::detailOf(Cleanup::Detail::junkFilesTrash)), "cleanup.detail.junkFilesTrash",
         "cleanup(detail(junkFilesTrash))", "background_action"},
        {Route::cleanup(Cleanup::Route::detailOf(Cleanup::Detail::largeAndOldFiles)),
         "cleanup.detail.largeAndOldFiles", "cleanup(detail(largeAndOldFiles))", "background_action"},
        {Route::performance(Performance::Route::scan()), "performance.scan", "performance(scan)", "background_action"},
        {Route::performance(Performance::Route::detailOf(Performance::Detail::startupManager)),
         "performance.detail.startupManager", "performance(detail(startupManager))", "background_action"},
        {Route::security(Security::Route::home()), "security.home", "security(home)", "background_action"},
        {Route::security(Security::Route::detailOf(Security::Detail::diagnostics)), "security.detail.diagnostics",
         "security(detail(diagnostics))", "background_action"},
    };
    for (const RouteNames& row : table) {
        // Labels any failure with the row's printed form, so a failing row can be identified.
        SCOPED_TRACE(row.printed);
        EXPECT_EQ(row.route.logDescription(), QString::fromUtf8(row.logName));
        EXPECT_EQ(row.route.description(), QString::fromUtf8(row.printed));
        EXPECT_EQ(row.route.backgroundName(), QString::fromUtf8(row.background));
    }
}

TEST(Route, EqualityAndHashingFollowEveryPayload)
{
    const Route junk = Route::dashboard(Dashboard::cleanup(Cleanup::Detail::junkFiles));
    const Route duplicates = Route::dashboard(Dashboard::cleanup(Cleanup::Detail::duplicates));
    EXPECT_NE(junk, duplicates);
    EXPECT_EQ(junk.logDescription(), duplicates.logDescription());
    // Junk and duplicates share a log name yet still count as two entries in the set. This shows
    // that hashing and equality both look at the payload, not the log name.
    EXPECT_EQ(std::unordered_set<Route>({junk, duplicates, junk}).size(), 2u);

    EXPECT_NE(Route::cleanup(Cleanup::Route::detailOf(Cleanup::Detail::junkFiles)),
              Route::cleanup(Cleanup::Route::detailOf(Cleanup::Detail::junkFilesTrash)));
    // Scan and home of the same section differ even though neither one carries a detail.
    EXPECT_NE(Route::performance(Performance::Route::scan()), Route::performance(Performance::Route::home()));
    EXPECT_EQ(Route::security(Security::Route::detailOf(Security::Detail::threats)),
              Route::security(Security::Route::detailOf(Security::Detail::threats)));
}

TEST(Route, SectionsCompareByOuterCase)
{
    const Route cleanupHome = Route::cleanup(Cleanup::Route::home());
    // Dashboard and cleanup have different outer cases, so they fall in different sections even
    // though both are home routes.
    EXPECT_FALSE(dashboardHome.isInSameSection(cleanupHome));
    EXPECT_TRUE(cleanupHome.isInSameSection(Route::cleanup(Cleanup::Route::detailOf(Cleanup::Detail::duplicates))));
    // The dashboard's detail pages of other areas stay in the dashboard section.
    EXPECT_TRUE(dashboardHome.isInSameSection(Route::dashboard(Dashboard::cleanup(Cleanup::Detail::duplicates))));
}

} // namespace
