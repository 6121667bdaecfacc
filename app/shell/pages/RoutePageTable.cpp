/*
 * Maps routes to the pages the main window loads. allRoutes lists every route once, built on first
 * use. Sections and single routes register pages into two maps, and pageFor looks in the route map
 * first, then the section map, then falls back to the coming-soon page with no view model. A later
 * registration under the same key replaces the earlier one.
 */
#include "shell/pages/RoutePageTable.h"

namespace {

using namespace Routes;

// Order: dashboard routes, then cleanup, performance and security; with the detail lists here that
// is 12 + 5 + 4 + 4 = 25 routes.
std::vector<Route> enumerateRoutes()
{
    // Each detail list feeds both the dashboard entries and its section's detail routes, so the
    // two stay in step.
    const Cleanup::Detail cleanupDetails[] = {Cleanup::Detail::junkFiles, Cleanup::Detail::junkFilesTrash,
                                              Cleanup::Detail::largeAndOldFiles, Cleanup::Detail::duplicates};
    const Performance::Detail performanceDetails[] = {Performance::Detail::startupManager,
                                                      Performance::Detail::CPUOptimizer};
    const Security::Detail securityDetails[] = {Security::Detail::threats, Security::Detail::quarantine,
                                                Security::Detail::diagnostics};

    std::vector<Route> routes{Route::dashboard(Dashboard::home()), Route::dashboard(Dashboard::scan()),
                              Route::dashboard(Dashboard::action())};
    for (Cleanup::Detail detail : cleanupDetails)
        routes.push_back(Route::dashboard(Dashboard::cleanup(detail)));
    for (Performance::Detail detail : performanceDetails)
        routes.push_back(Route::dashboard(Dashboard::performance(detail)));
    for (Security::Detail detail : securityDetails)
        routes.push_back(Route::dashboard(Dashboard::security(detail)));

    routes.push_back(Route::cleanup(Cleanup::Route::home()));
    for (Cleanup::Detail detail : cleanupDetails)
        routes.push_back(Route::cleanup(Cleanup::Route::detailOf(detail)));

    routes.push_back(Route::performance(Performance::Route::home()));
    routes.push_back(Route::performance(Performance::Route::scan()));
    for (Performance::Detail detail : performanceDetails)
        routes.push_back(Route::performance(Performance::Route::detailOf(detail)));

    routes.push_back(Route::security(Security::Route::home()));
    for (Security::Detail detail : securityDetails)
        routes.push_back(Route::security(Security::Route::detailOf(detail)));
    return routes;
}

} // namespace

const std::vector<Route>& RoutePageTable::allRoutes()
{
    // Built once, on first call, and kept for the run.
    static const std::vector<Route> routes = enumerateRoutes();
    return routes;
}

QUrl RoutePageTable::comingSoonPage()
{
    return QUrl(QStringLiteral("qrc:/qt/qml/Vuruvizid/Shell/ComingSoonPage.qml"));
}

// Registering a section again replaces its page.
void RoutePageTable::registerSection(Route::Section section, RoutePage page)
{
    m_sectionPages[section] = std::move(page);
}

void RoutePageTable::registerRoute(const Route& route, RoutePage page)
{
    m_routePages[route] = std::move(page);
}

// A route page beats its section page: with both registered for cleanup's home, the route's page
// is returned.
RoutePage RoutePageTable::pageFor(const Route& route) const
{
    if (const auto own = m_routePages.find(route); own != m_routePages.end())
        return own->second;
    if (const auto section = m_sectionPages.find(route.section()); section != m_sectionPages.end())
        return section->second;
    // No registration: the neutral page with a null view model.
    return {comingSoonPage(), nullptr};
}

// False exactly when pageFor would fall back to the coming-soon page.
bool RoutePageTable::hasOwnPage(const Route& route) const
{
    return m_routePages.count(route) > 0 || m_sectionPages.count(route.section()) > 0;
}
