/*
 * Decides which page the dashboard section shows and carries out its pages' callbacks. followRoute
 * reads the router's route, hands it to the performance, security and review hosts, publishes or
 * withdraws the section's leave guard and will-leave handler, and maps the subroute to a Page
 * whose QML file pageFile gives. The flow itself runs on the shared view model: a completed scan
 * on the scan page moves on to the action page, and the home page's request or a smartScan
 * notification opens the scan page and then starts a scan. Each navigation goes through the
 * injected navigate action with automatic confirmation.
 */
#include "DashboardView.h"

#include "DashboardPerformanceHost.h"
#include "DashboardReviewPages.h"
#include "DashboardSecurityHost.h"

#include "engine/logging/DashboardLogger.h"
#include "engine/viewmodel/DashboardSharedViewModel.h"
#include "screens/dashboard/DashboardViewModel.h"
#include "screens/security/SecuritySection.h"
#include "shared/async/DetachedTask.h"
#include "shell/navigation/FeatureWillLeaveBox.h"
#include "shell/navigation/LeaveGuardBox.h"
#include "shell/navigation/NavigationPreferences.h"
#include "shell/navigation/Router.h"
#include "notifications/InAppNotificationCenter.h"
#include "shell/pages/RoutePageTable.h"
#include "shell/pages/RoutedPage.h"

namespace {

// An already finished task for the will-leave box once the view is gone.
QCoro::Task<void> nothingToDo()
{
    co_return;
}

} // namespace

DashboardView::DashboardView(DashboardViewModel* viewModel, Router* router, NavigateAction navigate,
                             NavigationPreferences* preferences, InAppNotificationCenter* notifications,
                             QObject* parent)
    : QObject(parent)
    , m_viewModel(viewModel)
    , m_router(router)
    , m_navigate(std::move(navigate))
    , m_preferences(preferences)
{
    // The boxes are shared and may outlive the view; through this QPointer they then allow the
    // leave and do nothing instead of touching a deleted object.
    const QPointer<DashboardView> self(this);
    m_leaveGuard = LeaveGuardBox::make([self](const Route& from, const Route& to) {
        return self ? self->evaluateLeave(from, to) : LeaveDecision::allow();
    });
    m_willLeave = FeatureWillLeaveBox::make([self]() -> QCoro::Task<void> {
        return self ? self->onWillLeave() : nothingToDo();
    });
    // The view model is read here without a check, so the constructor needs a non-null one.
    const SharedServices& context = m_viewModel->context();
    m_performanceHost = new DashboardPerformanceHost(
        m_viewModel, m_navigate, DashboardPerformanceHost::standardFactory(context), this);
    m_securityHost = new DashboardSecurityHost(
        m_viewModel, SecuritySection::contextOf(context.analyticsManager, context.malwareScannerService), m_navigate,
        this);
    m_reviewPages = new DashboardReviewPages(m_viewModel, m_navigate, this);
    // One review page to another is still the same page of the section.
    connect(m_reviewPages->page(), &RoutedPage::componentChanged, this, [this] {
        if (m_page == Page::CleanupDetail)
            emit pageChanged();
    });

    // A reset replaces the shared view model: the status connection moves to the new one before
    // QML is told.
    connect(m_viewModel, &DashboardViewModel::sharedViewModelChanged, this, [this] {
        followSharedViewModel();
        emit sharedViewModelChanged();
    });
    connect(homeViewModel(), &DashboardHomeViewModel::shouldShowScanViewChanged, this,
            &DashboardView::openScanRequestedByHome);
    // Without a router followRoute does nothing and the page stays Home.
    if (m_router)
        connect(m_router, &Router::pathChanged, this, &DashboardView::followRoute);
    if (notifications)
        connect(notifications, &InAppNotificationCenter::posted, this, &DashboardView::notificationPosted);
    // Brings the status connection and the page into line with the state at construction.
    followSharedViewModel();
    followRoute();
}

DashboardView::~DashboardView()
{
    // Only what was published is withdrawn.
    if (m_published && m_preferences)
        m_preferences->withdraw(viewOrder);
}

DashboardViewModel* DashboardView::viewModel() const
{
    return m_viewModel;
}

DashboardSharedViewModel* DashboardView::sharedViewModel() const
{
    return m_viewModel ? m_viewModel->sharedViewModel() : nullptr;
}

DashboardHomeViewModel* DashboardView::homeViewModel() const
{
    return m_viewModel ? m_viewModel->homeViewModel() : nullptr;
}

DashboardView::Page DashboardView::pageFor(const Routes::Dashboard& subroute)
{
    switch (subroute.kind) {
    case Routes::Dashboard::Case::home: return Page::Home;
    case Routes::Dashboard::Case::scan: return Page::Scan;
    case Routes::Dashboard::Case::action: return Page::Action;
    case Routes::Dashboard::Case::cleanupDetail: return Page::CleanupDetail;
    case Routes::Dashboard::Case::performanceDetail: return Page::PerformanceDetail;
    case Routes::Dashboard::Case::securityDetail: return Page::SecurityDetail;
    }
    // Reached only for a value outside the enum.
    return Page::Home;
}

QUrl DashboardView::pageFile() const
{
    // A cleanup review's file depends on which review it is, so it comes from the review page, not
    // from pageFileFor.
    if (m_page == Page::CleanupDetail)
        return m_reviewPages->page()->component();
    return pageFileFor(m_page);
}

RoutedPage* DashboardView::reviewPage() const
{
    return m_reviewPages->page();
}

bool DashboardView::isHosted(Page page)
{
    return page == Page::CleanupDetail;
}

QUrl DashboardView::pageFileFor(Page page)
{
    const QString module = QStringLiteral("qrc:/qt/qml/Vuruvizid/Dashboard/");
    switch (page) {
    case Page::Home: return QUrl(module + QStringLiteral("DashboardHomePage.qml"));
    case Page::Scan: return QUrl(module + QStringLiteral("DashboardSearchPage.qml"));
    case Page::Action: return QUrl(module + QStringLiteral("DashboardActionPage.qml"));
    case Page::PerformanceDetail: return QUrl(module + QStringLiteral("DashboardPerformanceDetailPage.qml"));
    case Page::SecurityDetail: return QUrl(module + QStringLiteral("DashboardSecurityDetailPage.qml"));
    case Page::CleanupDetail: break;
    }
    // CleanupDetail and any unlisted value get the coming-soon page; pageFile never asks this for
    // CleanupDetail.
    return RoutePageTable::comingSoonPage();
}

void DashboardView::followRoute()
{
    if (!m_router)
        return;
    const Route route = m_router->currentRoute();
    // Before the page changes, so a hosted page finds its view models made.
    m_performanceHost->follow(route);
    m_securityHost->follow(route);
    m_reviewPages->follow(route);
    const bool onScreen = route.section() == Route::Section::dashboard;
    m_dashboardOnScreen = onScreen;
    // Leaving the section withdraws the guard and will-leave handler; a dashboard route publishes
    // them.
    publishSectionPreferences(onScreen);
    // Off the section m_page keeps the last dashboard page and pageChanged is not emitted.
    if (!onScreen)
        return;
    const Page page = pageFor(route.dashboardSubroute());
    // A repeated route emits nothing and logs nothing.
    if (page == m_page)
        return;
    m_page = page;
    if (page == Page::Scan)
        DashboardLogger::viewModel().info(QStringLiteral("🔎 Appeared: Scan View"));
    else if (page == Page::Action)
        DashboardLogger::viewModel().info(QStringLiteral("🛠 Appeared: Action View"));
    emit pageChanged();
    // A scan that completed while the user was elsewhere in the section.
    scanStatusChanged();
}

void DashboardView::publishSectionPreferences(bool onScreen)
{
    // Publishing follows transitions only: two dashboard routes in a row publish once.
    if (!m_preferences || onScreen == m_published)
        return;
    m_published = onScreen;
    if (!onScreen) {
        m_preferences->withdraw(viewOrder);
        return;
    }
    m_preferences->publishLeaveGuard(viewOrder, LeaveGuardPreference{m_leaveGuard});
    m_preferences->publishFeatureWillLeave(viewOrder, FeatureWillLeavePreference{m_willLeave});
}

void DashboardView::followSharedViewModel()
{
    // The old shared view model's status changes must no longer reach this view.
    disconnect(m_statusConnection);
    if (DashboardSharedViewModel* shared = sharedViewModel())
        m_statusConnection = connect(shared, &DashboardSharedViewModel::scanStatusChanged, this,
                                     &DashboardView::scanStatusChanged);
}

void DashboardView::scanStatusChanged()
{
    DashboardSharedViewModel* shared = sharedViewModel();
    // All four must hold: a shared view model, the section on screen, the scan page shown and the
    // status scanCompleted; otherwise the move waits until followRoute brings the scan page back.
    if (!shared || !m_dashboardOnScreen || m_page != Page::Scan || shared->scanStatus() != ActionStatus::scanCompleted)
        return;
    DashboardLogger::viewModel().info(QStringLiteral("✅ Success → .action"));
    go(Route::dashboard(Routes::Dashboard::action()));
}

void DashboardView::openScanRequestedByHome()
{
    DashboardHomeViewModel* home = homeViewModel();
    // Acts only on the home page and only while the flag is true.
    if (!home || !home->shouldShowScanView() || !m_dashboardOnScreen || m_page != Page::Home)
        return;
    // Cleared first; should this setter signal again, the flag check above returns at once.
    home->setShouldShowScanView(false);
    go(Route::dashboard(Routes::Dashboard::scan()));
    // The route is taken now; the scan starts only after this method returns.
    startScanAfterNavigation();
}

void DashboardView::go(const Route& route)
{
    m_navigate(NavigationType::go(route), ConfirmPolicy::automatic());
}

void DashboardView::startScanAfterNavigation()
{
    const QPointer<DashboardView> self(this);
    startDetached(
        [self]() -> QCoro::Task<void> {
            // The view or its view model may be gone by the time the task runs.
            if (!self || !self->m_viewModel)
                co_return;
            // Held, not borrowed: a reset while the scan is being started
            // must not release the object this task is still inside.
            const std::shared_ptr<DashboardSharedViewModel> shared = self->m_viewModel->sharedViewModelHandle();
            co_await shared->startScan();
        },
        DetachedStart::afterCallerReturns);
}

void DashboardView::homeShown()
{
    if (!m_viewModel)
        return;
    // The view model is reset before the home view model rereads the last stored scan.
    m_viewModel->reset();
    homeViewModel()->refreshLastScan();
}

void DashboardView::cancelScan()
{
    // Without a shared view model nothing is cancelled, but the user is still sent home.
    if (DashboardSharedViewModel* shared = sharedViewModel())
        shared->cancelScanFromScanningPage();
    DashboardLogger::viewModel().info(QStringLiteral("🧭 Scan cancelled → .home"));
    go(Route::dashboard(Routes::Dashboard::home()));
}

void DashboardView::resultsAction()
{
    DashboardSharedViewModel* shared = sharedViewModel();
    if (!shared)
        return;
    const QPointer<DashboardView> self(this);
    // The first callback sends the user home. The second starts a new scan: it is scheduled before
    // the navigation, but runs only after that callback returns, so the scan page is entered
    // first.
    shared->handleAction(
        [self] {
            DashboardLogger::viewModel().info(QStringLiteral("🧭 Fix cancelled → .home"));
            if (self)
                self->go(Route::dashboard(Routes::Dashboard::home()));
        },
        [self] {
            if (!self)
                return;
            self->startScanAfterNavigation();
            self->go(Route::dashboard(Routes::Dashboard::scan()));
        });
}

Route DashboardView::routeFor(dashboardcards::ResultCardDestination::Value destination)
{
    using Destination = dashboardcards::ResultCardDestination;
    using Routes::Dashboard;
    // Cleanup, performance and security cards map to the dashboard's own detail routes.
    switch (destination) {
    case Destination::CleanupJunkFiles: return Route::dashboard(Dashboard::cleanup(Routes::Cleanup::Detail::junkFiles));
    case Destination::CleanupLargeAndOldFiles:
        return Route::dashboard(Dashboard::cleanup(Routes::Cleanup::Detail::largeAndOldFiles));
    case Destination::CleanupDuplicates: return Route::dashboard(Dashboard::cleanup(Routes::Cleanup::Detail::duplicates));
    case Destination::PerformanceCPUOptimizer:
        return Route::dashboard(Dashboard::performance(Routes::Performance::Detail::CPUOptimizer));
    case Destination::PerformanceStartupManager:
        return Route::dashboard(Dashboard::performance(Routes::Performance::Detail::startupManager));
    case Destination::SecurityThreats: return Route::dashboard(Dashboard::security(Routes::Security::Detail::threats));
    case Destination::SecurityQuarantine:
        return Route::dashboard(Dashboard::security(Routes::Security::Detail::quarantine));
    case Destination::SecurityHome: break;
    }
    // SecurityHome and any unlisted value lead out of the dashboard, to the Security section's
    // home.
    return Route::security(Routes::Security::Route::home());
}

void DashboardView::openCardDestination(dashboardcards::ResultCardDestination::Value destination)
{
    go(routeFor(destination));
}

QCoro::Task<void> DashboardView::onWillLeave()
{
    // The section starts over before the window leaves it.
    if (m_viewModel)
        m_viewModel->reset();
    co_return;
}

void DashboardView::notificationPosted(const QString& name)
{
    // Names other than these three are ignored.
    if (name == QLatin1String("smartScan"))
        onSmartScanNotification();
    else if (name == QLatin1String("performanceTab"))
        onPerformanceTabNotification();
    else if (name == QLatin1String("cleanUpTab"))
        onCleanUpTabNotification();
}

void DashboardView::onSmartScanNotification()
{
    const AppLogger& log = DashboardLogger::viewModel();
    log.info(QStringLiteral("📣 Received 'smartScan' notification"));
    DashboardSharedViewModel* shared = sharedViewModel();
    if (!shared)
        return;
    switch (shared->scanStatus()) {
    // Idle and scanning go to the scan page without a reset.
    case ActionStatus::idle:
    case ActionStatus::scanning:
        break;
    case ActionStatus::fixing:
        // The user's own fix is deleting files: a reminder does not cancel it.
        log.info(QStringLiteral("A fix is running; the reminder's scan is not started"));
        return;
    case ActionStatus::scanCompleted:
    case ActionStatus::scanFailed:
    case ActionStatus::scanCanceled:
    case ActionStatus::fixCompleted:
    case ActionStatus::fixFailed:
    case ActionStatus::fixCanceled:
        // A finished flow refuses a new start until it is left; without a
        // fresh one the scan page would wait for a scan that never comes.
        log.info(QStringLiteral("Starting the section over before the reminder's scan"));
        // The reset replaces the shared view model; the scan started below reads the new one when
        // it runs, not the pointer held here.
        m_viewModel->reset();
        break;
    }
    go(Route::dashboard(Routes::Dashboard::scan()));
    startScanAfterNavigation();
}

void DashboardView::onPerformanceTabNotification()
{
    DashboardLogger::viewModel().info(QStringLiteral("📣 Received 'performanceTab' notification"));
    // Leaves the dashboard for the Performance section's home.
    go(Route::performance(Routes::Performance::Route::home()));
}

void DashboardView::onCleanUpTabNotification()
{
    DashboardLogger::viewModel().info(QStringLiteral("📣 Received 'cleanUpTab' notification"));
    // Leaves the dashboard for the Cleanup section's home.
    go(Route::cleanup(Routes::Cleanup::Route::home()));
}
