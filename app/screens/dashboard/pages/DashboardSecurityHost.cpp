/*
 * Builds and tears down the view models behind the dashboard's security detail pages as the route
 * changes. follow maps a route to a Page through pageOf and calls show only when that page differs
 * from the one shown. show first schedules the previous page's objects for deletion, then builds
 * either a SecurityViewModel with a threats or quarantine SecurityListPageViewModel over it, or a
 * SecurityDiagnosticsViewModel, and emits changed. Navigation from the list pages goes through the
 * injected navigate action.
 */
#include "DashboardSecurityHost.h"

#include "engine/logging/DashboardLogger.h"
#include "engine/viewmodel/DashboardSharedViewModel.h"
#include "screens/dashboard/DashboardHostedData.h"
#include "screens/dashboard/DashboardViewModel.h"
#include "screens/security/SecurityDiagnosticsViewModel.h"
#include "screens/security/SecurityListPageViewModel.h"
#include "screens/security/SecurityViewModel.h"
#include "security/area/SecurityService.h"

// The host starts on Page::None with no view models; nothing is built until follow sees a
// dashboard security detail route.
DashboardSecurityHost::DashboardSecurityHost(DashboardViewModel* dashboard, SecurityContext context,
                                             NavigateAction navigate, QObject* parent)
    : QObject(parent)
    , m_dashboard(dashboard)
    , m_context(std::move(context))
    , m_navigate(std::move(navigate))
{
}

// Every view model show makes has this host as parent, so any not yet released is deleted with the
// host.
DashboardSecurityHost::~DashboardSecurityHost() = default;

std::shared_ptr<SecurityService> DashboardSecurityHost::dashboardSecurityService() const
{
    // A missing dashboard or shared view model yields null.
    const DashboardSharedViewModel* shared = m_dashboard ? m_dashboard->sharedViewModel() : nullptr;
    // dynamic_pointer_cast gives null when the handle holds some other type, and the list page's
    // view model is then given no service.
    return shared ? std::dynamic_pointer_cast<SecurityService>(shared->securityServiceHandle()) : nullptr;
}

DashboardSecurityHost::Page DashboardSecurityHost::pageOf(const Route& route)
{
    // Any route other than a dashboard security detail maps to None, so follow releases whatever
    // page was built.
    if (route.section() != Route::Section::dashboard
        || route.dashboardSubroute().kind != Routes::Dashboard::Case::securityDetail)
        return Page::None;
    switch (route.dashboardSubroute().securityDetail) {
    case Routes::Security::Detail::threats: return Page::Threats;
    case Routes::Security::Detail::quarantine: return Page::Quarantine;
    // Diagnostics leaves the switch for the final return, so it and any value not listed both give
    // Diagnostics.
    case Routes::Security::Detail::diagnostics: break;
    }
    return Page::Diagnostics;
}

void DashboardSecurityHost::follow(const Route& route)
{
    const Page page = pageOf(route);
    // The same page again rebuilds nothing: threats to quarantine rebuilds, but threats to threats
    // keeps the existing view models and their state.
    if (page != m_page)
        show(page);
}

void DashboardSecurityHost::show(Page page)
{
    // The old page's objects are released before m_page changes, so the getters never return the
    // previous page's view models alongside the new page.
    release();
    m_page = page;
    const AppLogger& log = DashboardLogger::viewModel();
    switch (page) {
    case Page::None:
        break;
    case Page::Threats:
    case Page::Quarantine: {
        // Seeded once for the page, from the results as they stand now.
        const DashboardSharedViewModel* shared = m_dashboard ? m_dashboard->sharedViewModel() : nullptr;
        // Without a shared view model the security view model starts with nullopt, not seeded from
        // any scan.
        const auto data = shared ? dashboardhosting::securityData(shared->scanResults()) : std::nullopt;
        m_securityViewModel = new SecurityViewModel(m_context, data, dashboardSecurityService(), this);
        const bool threats = page == Page::Threats;
        m_listPage = new SecurityListPageViewModel(threats ? SecurityListKind::threats : SecurityListKind::quarantine,
                                                   m_securityViewModel, true, this);
        if (threats) {
            // The handler holds its own copy of the navigate action, not this host.
            NavigateAction navigate = m_navigate;
            m_listPage->onViewQuarantineTapped = [navigate] {
                navigate(NavigationType::go(Route::dashboard(
                             Routes::Dashboard::security(Routes::Security::Detail::quarantine))),
                         ConfirmPolicy::automatic());
            };
            log.info(QStringLiteral("🛡 Appeared: Security Threats Detail (Dashboard)"));
        } else {
            log.info(QStringLiteral("📦 Appeared: Security Quarantine Detail (Dashboard)"));
        }
        break;
    }
    case Page::Diagnostics:
        // One for the page while it shows: the flow's progress never wipes
        // what the user is reading.
        m_diagnostics = new SecurityDiagnosticsViewModel(m_context.libraryDiagnostics, m_context.codeSigningDiagnostics,
                                                         this);
        log.info(QStringLiteral("🔍 Appeared: Security Diagnostics Detail (Dashboard)"));
        break;
    }
    // Emitted on every show, None included, so QML rereads page, listPage and diagnostics
    // together.
    emit changed();
}

void DashboardSecurityHost::release()
{
    // Later: the page may be inside one of its handlers right now. The list
    // page's view model goes before the security view model it watches.
    for (QObject* old : std::initializer_list<QObject*>{m_listPage, m_diagnostics, m_securityViewModel})
        if (old)
            old->deleteLater();
    // Cleared at once so the getters return null now, before the deferred deletions run.
    m_listPage = nullptr;
    m_diagnostics = nullptr;
    m_securityViewModel = nullptr;
}

void DashboardSecurityHost::backOneStep()
{
    m_navigate(NavigationType::backOneStep(), ConfirmPolicy::automatic());
}
