/*
 * Maps each ResultCardDestination value to the route text the shell uses, with one fixed string
 * per enumerator.
 */
#include "ResultCardDestination.h"

namespace dashboardcards {

QString ResultCardDestination::routeText(Value destination)
{
    switch (destination) {
    case CleanupJunkFiles: return QStringLiteral("dashboard(cleanupDetail(junkFiles))");
    case CleanupLargeAndOldFiles: return QStringLiteral("dashboard(cleanupDetail(largeAndOldFiles))");
    case CleanupDuplicates: return QStringLiteral("dashboard(cleanupDetail(duplicates))");
    case PerformanceCPUOptimizer: return QStringLiteral("dashboard(performanceDetail(CPUOptimizer))");
    case PerformanceStartupManager: return QStringLiteral("dashboard(performanceDetail(startupManager))");
    case SecurityThreats: return QStringLiteral("dashboard(securityDetail(threats))");
    case SecurityQuarantine: return QStringLiteral("dashboard(securityDetail(quarantine))");
    case SecurityHome: return QStringLiteral("security(home)");
    }
    // Reached only for an integer cast to Value that matches none of the eight enumerators; the
    // caller then gets an empty string instead of a route.
    return {};
}

} // namespace dashboardcards
