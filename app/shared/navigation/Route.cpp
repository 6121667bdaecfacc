/*
 * Builds routes and prints them. The Dashboard factories set the case and its single detail
 * payload. Route's factories set the section and fill only that section's subroute, leaving the
 * others at their defaults. Equality compares only what the active case or section uses. describe
 * gives the parenthesised form and logDescription the dotted one, and hashing reuses description.
 */
#include "shared/navigation/Route.h"

#include <QHash>

namespace Routes {

// Only cleanupDetail is set. The other two details keep their defaults, which operator== ignores
// for this case.
Dashboard Dashboard::cleanup(Cleanup::Detail detail)
{
    Dashboard value = make(Case::cleanupDetail);
    value.cleanupDetail = detail;
    return value;
}

Dashboard Dashboard::performance(Performance::Detail detail)
{
    Dashboard value = make(Case::performanceDetail);
    value.performanceDetail = detail;
    return value;
}

Dashboard Dashboard::security(Security::Detail detail)
{
    Dashboard value = make(Case::securityDetail);
    value.securityDetail = detail;
    return value;
}

bool Dashboard::operator==(const Dashboard& other) const
{
    // The kind is compared first, then only the payload field that belongs to that kind.
    if (kind != other.kind)
        return false;
    switch (kind) {
    case Case::cleanupDetail:
        return cleanupDetail == other.cleanupDetail;
    case Case::performanceDetail:
        return performanceDetail == other.performanceDetail;
    case Case::securityDetail:
        return securityDetail == other.securityDetail;
    // home, scan and action carry no payload, so the same kind means equal.
    default:
        return true;
    }
}

QString describe(Cleanup::Detail detail)
{
    switch (detail) {
    case Cleanup::Detail::junkFiles:
        return QStringLiteral("junkFiles");
    case Cleanup::Detail::junkFilesTrash:
        return QStringLiteral("junkFilesTrash");
    case Cleanup::Detail::largeAndOldFiles:
        return QStringLiteral("largeAndOldFiles");
    case Cleanup::Detail::duplicates:
        return QStringLiteral("duplicates");
    }
    // Reached only for a value outside the four cases, which gives an empty string.
    return {};
}

QString describe(Performance::Detail detail)
{
    // There are two cases, so any value other than startupManager prints as CPUOptimizer.
    return detail == Performance::Detail::startupManager ? QStringLiteral("startupManager")
                                                         : QStringLiteral("CPUOptimizer");
}

QString describe(Security::Detail detail)
{
    switch (detail) {
    case Security::Detail::threats:
        return QStringLiteral("threats");
    case Security::Detail::quarantine:
        return QStringLiteral("quarantine");
    case Security::Detail::diagnostics:
        return QStringLiteral("diagnostics");
    }
    return {};
}

namespace {
// ("detail", "duplicates") becomes "detail(duplicates)".
QString withPayload(const QString& caseName, const QString& payload)
{
    return caseName + QLatin1Char('(') + payload + QLatin1Char(')');
}
} // namespace

QString describe(const Cleanup::Route& route)
{
    // Any kind other than home is detail, the only other case.
    return route.kind == Cleanup::Route::Case::home ? QStringLiteral("home")
                                                    : withPayload(QStringLiteral("detail"), describe(route.detail));
}

QString describe(const Performance::Route& route)
{
    switch (route.kind) {
    case Performance::Route::Case::home:
        return QStringLiteral("home");
    case Performance::Route::Case::scan:
        return QStringLiteral("scan");
    case Performance::Route::Case::detail:
        // scan carries no payload and prints bare, like home.
        return withPayload(QStringLiteral("detail"), describe(route.detail));
    }
    return {};
}

QString describe(const Security::Route& route)
{
    return route.kind == Security::Route::Case::home ? QStringLiteral("home")
                                                     : withPayload(QStringLiteral("detail"), describe(route.detail));
}

// Only the detail cases add a payload, named after their area: "securityDetail(quarantine)".
QString describe(const Dashboard& route)
{
    switch (route.kind) {
    case Dashboard::Case::home:
        return QStringLiteral("home");
    case Dashboard::Case::scan:
        return QStringLiteral("scan");
    case Dashboard::Case::action:
        return QStringLiteral("action");
    case Dashboard::Case::cleanupDetail:
        return withPayload(QStringLiteral("cleanupDetail"), describe(route.cleanupDetail));
    case Dashboard::Case::performanceDetail:
        return withPayload(QStringLiteral("performanceDetail"), describe(route.performanceDetail));
    case Dashboard::Case::securityDetail:
        return withPayload(QStringLiteral("securityDetail"), describe(route.securityDetail));
    }
    return {};
}

} // namespace Routes

Route Route::dashboard(Routes::Dashboard subroute)
{
    // Route() is private, so these four factories are the only way to build a route. Each sets the
    // section and that one subroute.
    Route route;
    route.m_section = Section::dashboard;
    route.m_dashboard = subroute;
    return route;
}

Route Route::cleanup(Routes::Cleanup::Route subroute)
{
    Route route;
    route.m_section = Section::cleanup;
    route.m_cleanup = subroute;
    return route;
}

Route Route::performance(Routes::Performance::Route subroute)
{
    Route route;
    route.m_section = Section::performance;
    route.m_performance = subroute;
    return route;
}

Route Route::security(Routes::Security::Route subroute)
{
    Route route;
    route.m_section = Section::security;
    route.m_security = subroute;
    return route;
}

QString Route::logDescription() const
{
    using DashboardCase = Routes::Dashboard::Case;
    // Dashboard routes log only their case, without the payload, so every cleanup detail opened
    // from the dashboard logs as dashboard.cleanupDetail.
    switch (m_section) {
    case Section::dashboard:
        switch (m_dashboard.kind) {
        case DashboardCase::home:
            return QStringLiteral("dashboard.home");
        case DashboardCase::scan:
            return QStringLiteral("dashboard.scan");
        case DashboardCase::action:
            return QStringLiteral("dashboard.action");
        case DashboardCase::cleanupDetail:
            return QStringLiteral("dashboard.cleanupDetail");
        case DashboardCase::performanceDetail:
            return QStringLiteral("dashboard.performanceDetail");
        case DashboardCase::securityDetail:
            return QStringLiteral("dashboard.securityDetail");
        }
        // A dashboard kind outside the listed cases falls out of the outer switch and returns an
        // empty string.
        break;
    case Section::cleanup:
        // The dotted form of the printed subroute: "detail(duplicates)" → "detail.duplicates".
        return QStringLiteral("cleanup.") + (m_cleanup.kind == Routes::Cleanup::Route::Case::home
                                                 ? QStringLiteral("home")
                                                 : QStringLiteral("detail.") + Routes::describe(m_cleanup.detail));
    case Section::performance:
        // The detail case is rewritten in dotted form as performance.detail.CPUOptimizer. home and
        // scan keep their printed names, as in performance.scan.
        if (m_performance.kind == Routes::Performance::Route::Case::detail)
            return QStringLiteral("performance.detail.") + Routes::describe(m_performance.detail);
        return QStringLiteral("performance.") + Routes::describe(m_performance);
    case Section::security:
        return QStringLiteral("security.") + (m_security.kind == Routes::Security::Route::Case::home
                                                  ? QStringLiteral("home")
                                                  : QStringLiteral("detail.") + Routes::describe(m_security.detail));
    }
    return {};
}

QString Route::backgroundName() const
{
    // Only the dashboard home gets its own background. Dashboard detail pages count as action
    // pages.
    const bool dashboardHome = m_section == Section::dashboard && m_dashboard.kind == Routes::Dashboard::Case::home;
    return dashboardHome ? QStringLiteral("background_dashboard") : QStringLiteral("background_action");
}

QString Route::subrouteDescription() const
{
    switch (m_section) {
    case Section::dashboard:
        return Routes::describe(m_dashboard);
    case Section::cleanup:
        return Routes::describe(m_cleanup);
    case Section::performance:
        return Routes::describe(m_performance);
    case Section::security:
        return Routes::describe(m_security);
    }
    return {};
}

QString Route::description() const
{
    // Section cleanup with subroute detail(duplicates) gives "cleanup(detail(duplicates))".
    return sectionName(m_section) + QLatin1Char('(') + subrouteDescription() + QLatin1Char(')');
}

bool Route::operator==(const Route& other) const
{
    // Routes in different sections are unequal even when their inactive subroutes match. Within a
    // section only that section's subroute counts.
    if (m_section != other.m_section)
        return false;
    switch (m_section) {
    case Section::dashboard:
        return m_dashboard == other.m_dashboard;
    case Section::cleanup:
        return m_cleanup == other.m_cleanup;
    case Section::performance:
        return m_performance == other.m_performance;
    case Section::security:
        return m_security == other.m_security;
    }
    return false;
}

QString sectionName(Route::Section section)
{
    switch (section) {
    case Route::Section::dashboard:
        return QStringLiteral("dashboard");
    case Route::Section::cleanup:
        return QStringLiteral("cleanup");
    case Route::Section::performance:
        return QStringLiteral("performance");
    case Route::Section::security:
        return QStringLiteral("security");
    }
    return {};
}

QString describeOptional(const Route& route)
{
    // The dashboard home prints as "Optional(dashboard(home))".
    return QStringLiteral("Optional(") + route.description() + QLatin1Char(')');
}

// description prints only the active section and payload, the same fields operator== reads. Two
// routes that differ only in an unused field therefore print and hash alike.
std::size_t std::hash<Route>::operator()(const Route& route) const noexcept
{
    // Equal routes print alike, and unequal ones differ in print.
    return qHash(route.description());
}
