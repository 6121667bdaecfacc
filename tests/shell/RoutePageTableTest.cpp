/*
 * Tests RoutePageTable, which maps each route to a page component and an optional view model, and
 * RoutedPage, which shows one routed page at a time. A route registered on its own wins over a
 * page registered for its section. Any route with no registration falls back to the coming-soon
 * page. RoutedPage reloads its component only when the page actually changes, while it reports
 * every route change.
 */
#include "shell/pages/RoutePageTable.h"
#include "shell/pages/RoutedPage.h"

#include <gtest/gtest.h>

#include <QSet>

namespace {

using namespace Routes;

// Every page of the application, as the routes print; a route added to the
// application without a place in the table shows up here.
const QStringList everyRoute = {
    "dashboard(home)", "dashboard(scan)", "dashboard(action)",
    "dashboard(cleanupDetail(junkFiles))", "dashboard(cleanupDetail(junkFilesTrash))",
    "dashboard(cleanupDetail(largeAndOldFiles))", "dashboard(cleanupDetail(duplicates))",
    "dashboard(performanceDetail(startupManager))", "dashboard(performanceDetail(CPUOptimizer))",
    "dashboard(securityDetail(threats))", "dashboard(securityDetail(quarantine))",
    "dashboard(securityDetail(diagnostics))",
    "cleanup(home)", "cleanup(detail(junkFiles))", "cleanup(detail(junkFilesTrash))",
    "cleanup(detail(largeAndOldFiles))", "cleanup(detail(duplicates))",
    "performance(home)", "performance(scan)", "performance(detail(startupManager))",
    "performance(detail(CPUOptimizer))",
    "security(home)", "security(detail(threats))", "security(detail(quarantine))",
    "security(detail(diagnostics))",
};

// The qrc URLs serve only as component identities to compare. No file is loaded by these tests.
const QUrl cleanupPage(QStringLiteral("qrc:/qt/qml/Vuruvizid/Cleanup/CleanupPage.qml"));
const QUrl duplicatesPage(QStringLiteral("qrc:/qt/qml/Vuruvizid/CleanupReview/DuplicatesPage.qml"));

TEST(RoutePageTable, HoldsEveryRouteOnceAndShowsComingSoonUntilASectionRegisters)
{
    QStringList listed;
    for (const Route& route : RoutePageTable::allRoutes())
        listed.append(route.description());
    // The set comparison catches missing or extra routes, and the size check below catches
    // duplicates. One route listed twice gives equal sets but a size one larger.
    EXPECT_EQ(QSet<QString>(listed.begin(), listed.end()), QSet<QString>(everyRoute.begin(), everyRoute.end()));
    EXPECT_EQ(listed.size(), everyRoute.size()) << "each route once";

    const RoutePageTable table;
    for (const Route& route : RoutePageTable::allRoutes()) {
        // An empty table gives every route the coming-soon page, and none of them counts as having
        // its own page.
        EXPECT_EQ(table.pageFor(route).component, RoutePageTable::comingSoonPage()) << qPrintable(route.description());
        EXPECT_FALSE(table.hasOwnPage(route));
    }
}

TEST(RoutePageTable, SectionPageServesEveryRouteOfItsSectionAndARoutePageWins)
{
    QObject cleanupViewModel;
    RoutePageTable table;
    // The section page is registered first and the duplicates route second. The duplicates case
    // below therefore shows the route-level entry taking priority over the section.
    table.registerSection(Route::Section::cleanup, {cleanupPage, &cleanupViewModel});
    table.registerRoute(Route::cleanup(Cleanup::Route::detailOf(Cleanup::Detail::duplicates)),
                        {duplicatesPage, &cleanupViewModel});

    struct Case {
        Route route;
        QUrl page;
    };
    const Case cases[] = {
        {Route::cleanup(Cleanup::Route::home()), cleanupPage},
        {Route::cleanup(Cleanup::Route::detailOf(Cleanup::Detail::junkFiles)), cleanupPage},
        {Route::cleanup(Cleanup::Route::detailOf(Cleanup::Detail::duplicates)), duplicatesPage},
        // The dashboard's own detail pages belong to the dashboard's section.
        {Route::dashboard(Dashboard::cleanup(Cleanup::Detail::duplicates)), RoutePageTable::comingSoonPage()},
        {Route::security(Security::Route::home()), RoutePageTable::comingSoonPage()},
    };
    for (const Case& entry : cases) {
        EXPECT_EQ(table.pageFor(entry.route).component, entry.page) << qPrintable(entry.route.description());
        // hasOwnPage must be true exactly for the cases whose expected page is not the coming-soon
        // fallback.
        EXPECT_EQ(table.hasOwnPage(entry.route), entry.page != RoutePageTable::comingSoonPage());
    }
    // The section's registration carries its view model through to every route it serves.
    EXPECT_EQ(table.pageFor(Route::cleanup(Cleanup::Route::home())).viewModel, &cleanupViewModel);
}

TEST(RoutedPage, KeepsItsComponentWhileTheRouteMovesWithinOnePage)
{
    RoutePageTable table;
    table.registerSection(Route::Section::cleanup, {cleanupPage, nullptr});
    RoutedPage page;
    int componentChanges = 0;
    int routeChanges = 0;
    QObject::connect(&page, &RoutedPage::componentChanged, [&] { ++componentChanges; });
    QObject::connect(&page, &RoutedPage::routeChanged, [&] { ++routeChanges; });

    const Route home = Route::cleanup(Cleanup::Route::home());
    const Route junk = Route::cleanup(Cleanup::Route::detailOf(Cleanup::Detail::junkFiles));
    // Home and junkFiles both resolve to the cleanup section page. The second show therefore
    // changes the route but not the component, giving counts of 1 and 2.
    page.show(home, table.pageFor(home));
    page.show(junk, table.pageFor(junk));
    EXPECT_EQ(componentChanges, 1) << "a section's page is not reloaded for its own subroutes";
    EXPECT_EQ(routeChanges, 2);
    EXPECT_EQ(page.section(), RoutedPage::Section::Cleanup);
    EXPECT_EQ(page.sectionTitle(), QStringLiteral("Cleanup"));
    // The subroute is the printed form of the inner route, without the section wrapper.
    EXPECT_EQ(page.subroute(), QStringLiteral("detail(junkFiles)"));

    const Route security = Route::security(Security::Route::home());
    // Security has no registration, so showing it swaps in the coming-soon page and raises the
    // component count to 2.
    page.show(security, table.pageFor(security));
    EXPECT_EQ(componentChanges, 2);
    EXPECT_EQ(page.component(), RoutePageTable::comingSoonPage());
    EXPECT_EQ(page.sectionTitle(), QStringLiteral("Security"));
}

} // namespace
