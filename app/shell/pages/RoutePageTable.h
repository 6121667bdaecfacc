#pragma once

#include "shared/navigation/Route.h"
#include "shell/pages/RoutePage.h"

#include <map>
#include <unordered_map>
#include <vector>

// Which page the main window shows for each route. Every route of the
// application is in the table from the start, showing a neutral "coming soon"
// page until its section registers its own. A section registers one page for
// all of its routes (the page reads the subroute and draws what it names) and
// may give single routes a page of their own; a route's own page wins.
// Filled by the application before the window loads; main thread only.
class RoutePageTable {
public:
    // Every route of the application, section by section, each once.
    static const std::vector<Route>& allRoutes();
    // The page of a route whose section has no page yet.
    static QUrl comingSoonPage();

    void registerSection(Route::Section section, RoutePage page);
    void registerRoute(const Route& route, RoutePage page);

    // The route's own page, else its section's, else the coming-soon page.
    RoutePage pageFor(const Route& route) const;
    // Whether a section or the route itself gave the route a page.
    bool hasOwnPage(const Route& route) const;

private:
    std::map<Route::Section, RoutePage> m_sectionPages;
    std::unordered_map<Route, RoutePage> m_routePages;
};
