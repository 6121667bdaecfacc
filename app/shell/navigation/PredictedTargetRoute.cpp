/*
 * Predicts where a navigation will land before it runs and logs the prediction with the current
 * path. A request with a route targets that route. backOneStep, which has none, targets the route
 * below the top of the path.
 */
#include "shell/navigation/PredictedTargetRoute.h"

#include "shared/logging/AppLogger.h"

#include <QStringList>

namespace {

// Built on first use and shared by every later call.
const AppLogger& leaveGuardLog()
{
    static const AppLogger log(QStringLiteral("LeaveGuard"));
    return log;
}

Route targetOf(const NavigationType& navigation, const std::vector<Route>& path, const Route& defaultRoute)
{
    if (navigation.route())
        return *navigation.route();
    // Path [home, scan] gives home; a path of fewer than two routes gives the default route, which
    // is also what Router::currentRoute reports after popping the last one.
    return path.size() >= 2 ? path[path.size() - 2] : defaultRoute;
}

} // namespace

Route predictedTargetRoute(const NavigationType& navigation, const std::vector<Route>& path,
                           const Route& defaultRoute)
{
    const Route target = targetOf(navigation, path, defaultRoute);
    QStringList pathNames;
    for (const Route& route : path)
        pathNames.append(route.logDescription());
    leaveGuardLog().info(QStringList{QStringLiteral("🎯 predictedTargetRoute"),
                                     QStringLiteral("• navigation: ") + navigation.logDescription(),
                                     QStringLiteral("• currentPath: ") + pathNames.join(QStringLiteral(" → ")),
                                     QStringLiteral("• target: ") + target.logDescription()});
    return target;
}
