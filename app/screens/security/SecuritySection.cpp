/*
 * Ties the Security section to the window's router. Each change of path runs followRouter, which
 * publishes or withdraws the section's leave guard and will-leave handler and, on a Security
 * route, shows the page that route names. showPage makes a fresh view model for a list or
 * diagnostics page each time that page comes on screen, while the one SecurityViewModel and the
 * home page's view model last as long as the section.
 */
#include "screens/security/SecuritySection.h"

#include "screens/security/SecurityDiagnosticsViewModel.h"
#include "screens/security/SecurityHomePageViewModel.h"
#include "screens/security/SecurityListPageViewModel.h"
#include "screens/security/SecurityViewModel.h"

#include "engine/logging/DashboardLogger.h"
#include "engine/viewmodel/ElasticAnalyticsSender.h"
#include "security/MalwareScannerService.h"
#include "shell/navigation/NavigationPreferences.h"
#include "shell/navigation/Router.h"
#include "shell/pages/RoutePageTable.h"

#include <QtQml/qqmlextensionplugin.h>

Q_IMPORT_QML_PLUGIN(Vuruvizid_SecurityPlugin)

namespace {

// The section page's place among the window's publishers of preferences.
constexpr int sectionViewOrder = 10;

// The home route gives Home. A detail route maps by its detail, and diagnostics, or any detail the
// switch does not name, falls through to Diagnostics.
SecuritySection::Page pageOf(const Routes::Security::Route& route)
{
    if (route.kind == Routes::Security::Route::Case::home)
        return SecuritySection::Page::Home;
    switch (route.detail) {
    case Routes::Security::Detail::threats:
        return SecuritySection::Page::Threats;
    case Routes::Security::Detail::quarantine:
        return SecuritySection::Page::Quarantine;
    case Routes::Security::Detail::diagnostics:
        break;
    }
    return SecuritySection::Page::Diagnostics;
}

// The log line written each time a page is shown. Diagnostics, and any value the switch does not
// name, takes the last line.
const char* appearLine(SecuritySection::Page page)
{
    switch (page) {
    case SecuritySection::Page::Home: return "🏠 Appeared: Security Home";
    case SecuritySection::Page::Threats: return "🛡 Appeared: Security Threats Detail";
    case SecuritySection::Page::Quarantine: return "📦 Appeared: Security Quarantine Detail";
    case SecuritySection::Page::Diagnostics: break;
    }
    return "🔍 Appeared: Security Diagnostics";
}

// A task that is already complete, so the will-leave handler can answer at once after its
// synchronous reset.
QCoro::Task<void> finished()
{
    co_return;
}

} // namespace

QUrl SecuritySection::pageComponent()
{
    return QUrl(QStringLiteral("qrc:/qt/qml/Vuruvizid/Security/SecurityPage.qml"));
}

SecurityContext SecuritySection::contextOf(std::shared_ptr<AnalyticsEventSending> analyticsManager,
                                           std::shared_ptr<MalwareScanning> scanner)
{
    SecurityContext security;
    security.analyticsManager = std::move(analyticsManager);
    security.malwareScannerService = scanner;
    // Only the concrete scanner service offers these facts, so over any other scanner the three
    // functions stay empty. Each lambda holds its own shared pointer, which keeps the service
    // alive as long as the context's functions.
    if (const auto service = std::dynamic_pointer_cast<MalwareScannerService>(scanner)) {
        security.lastDefinitionsUpdate = [service] { return service->lastUpdateDate(); };
        security.libraryDiagnostics = [service] { return service->getLibraryDiagnostics(); };
        security.codeSigningDiagnostics = [service] { return service->getCodeSigningDiagnostics(); };
    }
    return security;
}

SecuritySection::SecuritySection(SecurityContext context, Router* router, NavigateAction navigate,
                                 NavigationPreferences* preferences, QObject* parent)
    : QObject(parent)
    , m_context(std::move(context))
    , m_router(router)
    , m_navigate(std::move(navigate))
    , m_preferences(preferences)
    , m_viewModel(std::make_unique<SecurityViewModel>(m_context))
    , m_home(std::make_unique<SecurityHomePageViewModel>(m_viewModel.get()))
{
    // The home page's buttons move through the router, so their page is shown by followRouter when
    // the path changes.
    m_home->onThreatsReviewTapped = [this] { open(Page::Threats); };
    m_home->onQuarantineReviewTapped = [this] { open(Page::Quarantine); };
    m_home->onDiagnosticsTapped = [this] { open(Page::Diagnostics); };
    connect(router, &Router::pathChanged, this, &SecuritySection::followRouter);
    // Matches the route already current at construction: on a Security route, the preferences are
    // published and its page is shown now.
    followRouter();
}

SecuritySection::~SecuritySection()
{
    // Withdraws only what was published, and only while the preferences object still exists; the
    // guarded pointer is null once it is gone.
    if (m_onScreen && m_preferences)
        m_preferences->withdraw(sectionViewOrder);
}

SecurityListPageViewModel* SecuritySection::threatsPage() const
{
    return m_threatsPage;
}

SecurityListPageViewModel* SecuritySection::quarantinePage() const
{
    return m_quarantinePage;
}

SecurityDiagnosticsViewModel* SecuritySection::diagnostics() const
{
    return m_diagnostics;
}

void SecuritySection::registerWith(RoutePageTable& pages)
{
    pages.registerSection(Route::Section::security, {pageComponent(), this});
}

Route SecuritySection::routeOf(Page page)
{
    using Routes::Security::Detail;
    switch (page) {
    case Page::Home: return Route::security(Routes::Security::Route::home());
    case Page::Threats: return Route::security(Routes::Security::Route::detailOf(Detail::threats));
    case Page::Quarantine: return Route::security(Routes::Security::Route::detailOf(Detail::quarantine));
    case Page::Diagnostics: break;
    }
    return Route::security(Routes::Security::Route::detailOf(Detail::diagnostics));
}

void SecuritySection::followRouter()
{
    const Route current = m_router->currentRoute();
    const bool onScreen = current.section() == Route::Section::security;
    publishPreferences(onScreen);
    if (!onScreen) {
        // Coming back later shows the page afresh.
        m_isShown = false;
        return;
    }
    // Entering the section from elsewhere reloads the quarantine list; moves between Security
    // pages do not.
    if (!m_isShown)
        m_viewModel->refreshQuarantine();
    showPage(pageOf(current.securitySubroute()));
}

void SecuritySection::showPage(Page page)
{
    // The same page still on screen keeps its view model, and so its selection. After a visit to
    // another section m_isShown is false, so returning to Threats builds a new Threats view model
    // even though m_page is still Threats.
    if (m_isShown && page == m_page)
        return;
    m_isShown = true;
    // A page's view model lives while its page is on screen, and a page shown
    // again starts afresh.
    for (QPointer<SecurityListPageViewModel>* held : {&m_threatsPage, &m_quarantinePage})
        if (*held) {
            (*held)->deleteLater();
            *held = nullptr;
        }
    // deleteLater frees the object only once control returns to the event loop, so anything still
    // reading it during this turn sees a live object. The guarded pointers are nulled at once, so
    // the getters already report null.
    if (m_diagnostics) {
        m_diagnostics->deleteLater();
        m_diagnostics = nullptr;
    }
    m_page = page;
    // Only the new page's view model is made. Home has none, so all three getters return null
    // there.
    switch (page) {
    case Page::Threats:
        m_threatsPage = new SecurityListPageViewModel(SecurityListKind::threats, m_viewModel.get(), false, this);
        m_threatsPage->onViewQuarantineTapped = [this] { open(Page::Quarantine); };
        break;
    case Page::Quarantine:
        m_quarantinePage = new SecurityListPageViewModel(SecurityListKind::quarantine, m_viewModel.get(), false, this);
        break;
    case Page::Diagnostics:
        m_diagnostics = new SecurityDiagnosticsViewModel(m_context.libraryDiagnostics, m_context.codeSigningDiagnostics, this);
        break;
    case Page::Home:
        break;
    }
    DashboardLogger::viewModel().info(QString::fromUtf8(appearLine(page)));
    // Emitted after the old view models are dropped and the new one is made, so one notification
    // updates all three page properties.
    emit pageChanged();
}

void SecuritySection::publishPreferences(bool onScreen)
{
    // Publishes or withdraws only when the on-screen state changes, so path changes inside the
    // section register nothing twice.
    if (onScreen == m_onScreen)
        return;
    m_onScreen = onScreen;
    if (!onScreen) {
        m_preferences->withdraw(sectionViewOrder);
        return;
    }
    // Both entries capture this. Leaving the section and the destructor each withdraw them at
    // sectionViewOrder.
    m_preferences->publishLeaveGuard(
        sectionViewOrder, LeaveGuardPreference{LeaveGuardBox::make([this](const Route& current, const Route& target) {
            return evaluateLeave(current, target);
        })});
    m_preferences->publishFeatureWillLeave(
        sectionViewOrder, FeatureWillLeavePreference{FeatureWillLeaveBox::make([this] {
            onWillLeave();
            return finished();
        })});
}

LeaveDecision SecuritySection::evaluateLeave(const Route& current, const Route& target) const
{
    // Only a move from a Security route to another section is guarded. For example, Threats to
    // Home is allowed at once, but Threats to another section during a scan asks with the scan
    // message.
    if (current.section() != Route::Section::security || target.section() == Route::Section::security)
        return LeaveDecision::allow();
    const auto message = m_viewModel->leaveGuardMessage();
    return message ? LeaveDecision::confirm(*message) : LeaveDecision::allow();
}

void SecuritySection::onWillLeave()
{
    m_viewModel->reset();
}

void SecuritySection::open(Page page)
{
    m_router->go(routeOf(page));
}

void SecuritySection::backOneStep()
{
    // Unlike open, the back buttons go through the window's navigation action with the automatic
    // confirm policy.
    m_navigate(NavigationType::backOneStep(), ConfirmPolicy::automatic());
}

void SecuritySection::backToHome()
{
    m_navigate(NavigationType::go(routeOf(Page::Home)), ConfirmPolicy::automatic());
}
