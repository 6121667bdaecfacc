#pragma once

#include "shell/navigation/NavigationType.h"
#include "shared/navigation/Route.h"

#include <vector>

// The route a navigation is expected to reach from `path`; logs the
// prediction under the category "LeaveGuard".
Route predictedTargetRoute(const NavigationType& navigation, const std::vector<Route>& path,
                           const Route& defaultRoute);
