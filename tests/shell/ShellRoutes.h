#pragma once

#include "shared/navigation/Route.h"

// The routes the shell's tests move between.
namespace shelltest {

using namespace Routes;

inline const Route dashboardHome = Route::dashboard(Dashboard::home());
inline const Route dashboardScan = Route::dashboard(Dashboard::scan());
inline const Route cleanupHome = Route::cleanup(Cleanup::Route::home());
inline const Route securityHome = Route::security(Security::Route::home());

} // namespace shelltest
