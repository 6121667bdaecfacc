/*
 * Builds the application object. It owns the service context, router, guarded navigation, sidebar
 * and main-window models, launch tasks, terms gate, update checker, account and sign-in redirect
 * channel, and the QML engine. The constructor wires these in order, then starts CPU sampling, the
 * tray when one exists and the Cleanup section's routes. The main window and popover are loaded
 * from QML on first use and found again by object name. Tray entries, popover actions and finished
 * update checks all come back to raiseMainWindow. Cleanup's navigation hooks are published and
 * withdrawn as the router enters and leaves that section.
 */
#include "shell/Vuruvizid.h"

#include "account/SignInRedirectChannel.h"
#include "account/UserManager.h"
#include "design/AssetCatalogue.h"
#include "design/DesignSystem.h"
#include "performance/DiskHealthService.h"
#include "performance/RAMOptimizingService.h"
#include "platform/BrowserLauncher.h"
#include "platform/ProcNetworkInterfaceReader.h"
#include "popover/CleanupStorageService.h"
#include "popover/CPUHistoryStore.h"
#include "popover/MenuPopover.h"
#include "screens/cleanup/CleanupViewModel.h"
#include "screens/review/JunkReviewRoute.h"
#include "screens/account/AccountViewModel.h"
#include "screens/dashboard/DashboardViewModel.h"
#include "security/MalwareScannerService.h"
#include "shell/context/AppContext.h"
#include "shell/context/UserManaging.h"
#include "shell/navigation/DSMainWindowWrapper.h"
#include "shell/navigation/NavigationPreferences.h"
#include "shell/notifications/LocalNotificationsManager.h"
#include "shell/sidebar/SidebarViewModel.h"
#include "shell/startup/ElasticLaunchAnalytics.h"
#include "shell/startup/LaunchTasks.h"
#include "shell/startup/StartupProbe.h"
#include "shell/terms/TermsGateModel.h"
#include "shell/update/UpdateChecker.h"
#include "shell/window/ApplicationActivation.h"
#include "shell/window/MainWindowViewModel.h"
#include "shell/window/WindowPlacement.h"

#include <QApplication>
#include <QMenu>
#include <QQmlError>
#include <QQuickWindow>
#include <QScreen>
#include <QSystemTrayIcon>
#include <QtQml/qqmlextensionplugin.h>

// Imports the statically linked QML modules so the engine can resolve their types when it loads
// the shell's files.
Q_IMPORT_QML_PLUGIN(Vuruvizid_ShellPlugin)
Q_IMPORT_QML_PLUGIN(Vuruvizid_AccountPlugin)

namespace {

const QString feedbackFormKey = QStringLiteral("FEEDBACKFORMURL");
const QString defaultFeedbackForm = QStringLiteral("https://forms.duvivevav.com/vuruvizid-feedback");

QUrl feedbackAddress(const AppConfiguration& configuration)
{
    const QString configured = configuration.text(feedbackFormKey);
    return QUrl(configured.startsWith(QLatin1String("https://")) ? configured : defaultFeedbackForm);
}

} // namespace

// The context is made first because later steps take their services from it.
Vuruvizid::Vuruvizid(const AppConfiguration& configuration,
                     std::shared_ptr<UserNotificationCenter> notificationCenter, QObject* parent)
    : QObject(parent)
    , m_context(std::make_unique<AppContext>(configuration, std::move(notificationCenter)))
    , m_router(std::make_unique<Router>(Route::dashboard(Routes::Dashboard::home())))
{
    // The router exists from the initializer list, so the wrapper and the sidebar can take its
    // pointer here.
    m_navigation = std::make_unique<DSMainWindowWrapper>(m_router.get());
    m_preferences = std::make_unique<NavigationPreferences>();
    // The wrapper keeps the box of the latest combined value, absent included.
    connect(m_preferences.get(), &NavigationPreferences::leaveGuardChanged, m_navigation.get(),
            [this] { m_navigation->setLeaveGuardPreference(m_preferences->leaveGuard()); });
    connect(m_preferences.get(), &NavigationPreferences::featureWillLeaveChanged, m_navigation.get(),
            [this] { m_navigation->setFeatureWillLeavePreference(m_preferences->featureWillLeave()); });
    m_sidebar = std::make_unique<SidebarViewModel>(m_router.get(), m_navigation->navigateAction());
    m_mainWindow = std::make_unique<MainWindowViewModel>(m_router.get(), &m_pages, feedbackAddress(configuration));
    // LaunchTasks takes the context's user manager, malware scanner and notifications, plus an
    // analytics sink made here. It must exist before the terms handler and the window watchers
    // capture its raw pointer.
    m_launchTasks = std::make_unique<LaunchTasks>(
        m_context->userManager(), std::make_shared<ElasticLaunchAnalytics>(m_context->analyticsManager()),
        m_context->malwareScannerService(), m_context->localNotificationsManager());
    m_terms = std::make_unique<TermsGateModel>(configuration);
    // Accepting the terms forwards to the launch tasks through a raw pointer, which stays valid
    // while m_launchTasks lives.
    m_terms->onAccepted = [tasks = m_launchTasks.get()] { tasks->onTermsAccepted(); };
    m_updater = std::make_unique<UpdateChecker>(configuration);
    // The answer of a check shows in the main window, brought forward.
    connect(m_updater.get(), &UpdateChecker::checkFinished, this, &Vuruvizid::raiseMainWindow);

    // Runs before the engine is prepared and any window loads, so m_account exists before QML is
    // loaded.
    setUpAccount();

    DesignSystem::prepareEngine(m_engine);
    // QML warnings are only collected into m_qmlWarnings; the list is appended to and never
    // trimmed here.
    connect(&m_engine, &QQmlEngine::warnings, this, [this](const QList<QQmlError>& errors) {
        for (const QQmlError& error : errors)
            m_qmlWarnings.append(error.toString());
    });
    // Keeps 40 seconds of CPU samples. Sampling starts now rather than when the popover is first
    // made, which reads this store through its dependencies.
    m_cpuHistory = std::make_unique<CPUHistoryStore>(std::chrono::seconds(40));
    m_cpuHistory->start();
    // Comes after m_updater exists, because the tray menu binds its update entry and that entry's
    // enabled state to the checker.
    setUpTray();
    // Last, so the context, navigation, preferences and router it uses are all in place.
    registerCleanupSection();
}

// Defaulted here, where the owned types are complete, so each unique_ptr can delete its object.
Vuruvizid::~Vuruvizid() = default;

void Vuruvizid::registerCleanupSection()
{
    // The Cleanup view model shares the dashboard context's permission, file-system and analytics
    // services.
    const DashboardContext shared = m_context->dashboardContext();
    m_cleanup = std::make_unique<CleanupViewModel>(shared.fileAccessPermissionsService, shared.fileSystemService,
                                                   shared.analyticsManager);
    // Each closure captures its own copy of the wrapper's navigate action by value.
    m_cleanup->setOpenReview([navigate = m_navigation->navigateAction()](CleanupViewModel::ReviewDetail detail) {
        using Detail = Routes::Cleanup::Detail;
        // Any review kind other than junk files or large-and-old files maps to duplicates.
        const Detail route = detail == CleanupViewModel::ReviewDetail::junkFiles          ? Detail::junkFiles
                             : detail == CleanupViewModel::ReviewDetail::largeAndOldFiles ? Detail::largeAndOldFiles
                                                                                          : Detail::duplicates;
        navigate(NavigationType::go(Route::cleanup(Routes::Cleanup::Route::detailOf(route))), ConfirmPolicy::automatic());
    });
    m_cleanup->setBackOneStep([navigate = m_navigation->navigateAction()] {
        navigate(NavigationType::backOneStep(), ConfirmPolicy::automatic());
    });
    // The panel only: the review routes get their own pages.
    m_pages.registerRoute(Route::cleanup(Routes::Cleanup::Route::home()),
                          {QUrl(QStringLiteral("qrc:/qt/qml/Vuruvizid/Cleanup/CleanupPage.qml")), m_cleanup.get()});
    // The reviews, over the section's own findings and fix path.
    using Detail = Routes::Cleanup::Detail;
    // The junk review and the junk trash review share one QML view, each with its own route model.
    const QUrl junkReview(QStringLiteral("qrc:/qt/qml/Vuruvizid/Review/CleanupJunkDetailView.qml"));
    m_pages.registerRoute(Route::cleanup(Routes::Cleanup::Route::detailOf(Detail::junkFiles)),
                          {junkReview, m_cleanup->junkReviewRoute()});
    m_pages.registerRoute(Route::cleanup(Routes::Cleanup::Route::detailOf(Detail::junkFilesTrash)),
                          {junkReview, m_cleanup->junkTrashReviewRoute()});
    // Duplicates and large-and-old reviews both use reviewHost as their model, each with its own
    // page file under the Review folder.
    for (const auto& [detail, page] : {std::pair{Detail::duplicates, "DuplicatesReviewPage.qml"},
                                       std::pair{Detail::largeAndOldFiles, "LargeOldReviewPage.qml"}})
        m_pages.registerRoute(Route::cleanup(Routes::Cleanup::Route::detailOf(detail)),
                              {QUrl(QStringLiteral("qrc:/qt/qml/Vuruvizid/Review/") + QLatin1String(page)),
                               m_cleanup->reviewHost()});
    // Checked on every path change and once now, because no change signal fires for the route the
    // router starts on.
    connect(m_router.get(), &Router::pathChanged, this, &Vuruvizid::publishCleanupHooks);
    publishCleanupHooks();
}

// The Cleanup section's leave guard and will-leave handler count while one of
// its routes is on screen; they outlive its page, which the review routes replace.
void Vuruvizid::publishCleanupHooks()
{
    // Publish and withdraw must use this same order key, or the withdrawal misses what was
    // published.
    constexpr int cleanupSectionOrder = 100;
    const bool inCleanup = m_router->currentRoute().section() == Route::Section::cleanup;
    // Only a crossing into or out of Cleanup acts. For example, going from a review back to the
    // panel keeps both flags true and returns here, so nothing is published twice.
    if (inCleanup == m_cleanupHooksPublished)
        return;
    m_cleanupHooksPublished = inCleanup;
    if (!inCleanup) {
        // Leaving Cleanup withdraws both the leave guard and the will-leave handler published
        // under this order.
        m_preferences->withdraw(cleanupSectionOrder);
        return;
    }
    // The hooks capture this raw pointer, so they rely on m_cleanup outliving them.
    CleanupViewModel* cleanup = m_cleanup.get();
    // The guard tells the view model whether each end of the move lies in Cleanup. A returned
    // message means confirm with that text; no message means allow.
    m_preferences->publishLeaveGuard(
        cleanupSectionOrder, LeaveGuardPreference{LeaveGuardBox::make([cleanup](const Route& current, const Route& target) {
            const std::optional<QString> message =
                cleanup->evaluateLeave(current.section() == Route::Section::cleanup,
                                       target.section() == Route::Section::cleanup);
            return message ? LeaveDecision::confirm(*message) : LeaveDecision::allow();
        })});
    m_preferences->publishFeatureWillLeave(
        cleanupSectionOrder,
        FeatureWillLeavePreference{FeatureWillLeaveBox::make([cleanup]() { return cleanup->onWillLeave(); })});
}

// Made on the first call and reused afterwards; its closures capture this, so the popover model
// must not outlive this object.
MenuPopover* Vuruvizid::menuPopover()
{
    if (m_menuPopover)
        return m_menuPopover.get();
    MenuPopover::Dependencies dependencies;
    dependencies.dashboard = MenuPopoverDashboardViewModel::Dependencies::system(m_context->ramOptimizingService());
    dependencies.cpuHistory = m_cpuHistory.get();
    dependencies.fileSystem = m_context->fileSystemService();
    // The disk-health and network readers are made once with the popover. The storage factory
    // builds a new CleanupStorageService each time it is called.
    dependencies.diskHealth = std::make_shared<DiskHealthService>();
    dependencies.network = std::make_shared<platform::ProcNetworkInterfaceReader>();
    dependencies.makeStorageService = [fileSystem = m_context->fileSystemService()] {
        return std::make_shared<CleanupStorageService>(CleanupStorageService::Scanners::system(), fileSystem);
    };
    // A Cleanup page chosen in the popover shows in the main window, brought forward.
    dependencies.navigateToMainApp = [this](Routes::Cleanup::Route route) {
        // Raising comes first: on first use it loads the main window, then the router moves to the
        // chosen Cleanup page.
        raiseMainWindow();
        m_router->go(Route::cleanup(route));
    };
    dependencies.openMainWindow = [this] { raiseMainWindow(); };
    // Hides the popover window only if it has been loaded; before that nothing happens.
    dependencies.dismiss = [this] {
        if (m_popover)
            m_popover->hide();
    };
    m_menuPopover = std::make_unique<MenuPopover>(std::move(dependencies));
    return m_menuPopover.get();
}

void Vuruvizid::setUpAccount()
{
    UserManager& userManager = m_context->accountUserManager();
    // The BrowserLauncher is a temporary; only the URL opener taken from it is passed on.
    m_account = std::make_unique<AccountViewModel>(userManager, m_context->analyticsEventSender(),
                                                   BrowserLauncher().asUrlOpener());
    m_signInRedirects = std::make_unique<SignInRedirectChannel>();
    // Redirects the channel receives are handed straight to the user manager.
    connect(m_signInRedirects.get(), &SignInRedirectChannel::redirectReceived, &userManager,
            &UserManager::handleRedirect);
    // The redirect socket opens with the first sign-in: the browser's answer
    // can only come after one, and an instance that never signs in leaves
    // the socket to one that does.
    connect(&userManager, &UserManager::isPresentingAuthenticationUIChanged, m_signInRedirects.get(),
            [this, &userManager] {
                // Listens at most once successfully. A failed listen leaves the flag false, so the
                // next time the sign-in UI is shown it tries again.
                if (userManager.isPresentingAuthenticationUI() && !m_signInRedirectsListening)
                    m_signInRedirectsListening = m_signInRedirects->listen();
            });
}

DashboardViewModel& Vuruvizid::dashboard()
{
    // Made on first request from the dashboard context and kept afterwards.
    if (!m_dashboard)
        m_dashboard = std::make_unique<DashboardViewModel>(m_context->dashboardContext());
    return *m_dashboard;
}

bool Vuruvizid::showMainWindow()
{
    // A window already loaded is shown, raised and activated. No second copy is loaded, and its
    // watchers are not connected again.
    if (QQuickWindow* existing = mainWindow()) {
        existing->show();
        existing->raise();
        existing->requestActivate();
        return true;
    }
    // Pages registered by the sections since the view model was made.
    m_mainWindow->refreshPage();
    // Gives null when no root named MainWindow appears, for example when the QML fails to load;
    // the caller then returns false.
    QQuickWindow* window = loadWindow(QStringLiteral("Main.qml"), QStringLiteral("MainWindow"));
    if (!window)
        return false;
    // Centred on the screen's available area only at first load; later calls leave the position as
    // it is.
    if (QScreen* screen = window->screen())
        window->setPosition(WindowPlacement::centred(window->size(), screen->availableGeometry()));
    // Watchers are connected once per loaded window, since later calls return at the top.
    watchMainWindow(window);
    StartupProbe::watch(window);
    window->show();
    return true;
}

QQuickWindow* Vuruvizid::loadWindow(const QString& file, const QString& objectName)
{
    // Every window loaded gets this object as its shell property. Initial properties apply to the
    // loads that follow, so they are set before each load.
    m_engine.setInitialProperties({{QStringLiteral("shell"), QVariant::fromValue<QObject*>(this)}});
    m_engine.load(QUrl(QStringLiteral("qrc:/qt/qml/Vuruvizid/Shell/") + file));
    // Searches every root, windows loaded earlier included, and returns the first whose object
    // name matches.
    for (QObject* root : m_engine.rootObjects()) {
        if (root->objectName() == objectName)
            return qobject_cast<QQuickWindow*>(root);
    }
    return nullptr;
}

void Vuruvizid::watchMainWindow(QQuickWindow* window)
{
    // The appearance work runs each time the content comes on screen again
    // (for example reopened from the tray); its once-only steps guard themselves.
    connect(window, &QWindow::visibleChanged, m_launchTasks.get(), [tasks = m_launchTasks.get()](bool visible) {
        // Runs on every show, not only the first.
        if (visible)
            tasks->onAppear();
    });
    // The account refresh follows the application, not the window: focus
    // moving between the main window, the popover and a dialog is no return.
    m_activation = std::make_unique<ApplicationActivation>([tasks = m_launchTasks.get()] { tasks->onDidBecomeActive(); });
}

QQuickWindow* Vuruvizid::mainWindow() const
{
    for (QObject* root : m_engine.rootObjects()) {
        // The main window is looked up by object name each time rather than kept in a member.
        if (root->objectName() == QLatin1String("MainWindow"))
            return qobject_cast<QQuickWindow*>(root);
    }
    return nullptr;
}

QQuickWindow* Vuruvizid::popoverWindow() const
{
    return m_popover;
}

void Vuruvizid::raiseMainWindow()
{
    // Whether the window could be loaded is dropped here; the tray, the update checker and the
    // popover get no result.
    showMainWindow();
}

void Vuruvizid::showPopover(const QRectF& besideInMainWindow)
{
    if (!m_popover) {
        // Called only to create m_menuPopover before the popover window is loaded.
        menuPopover();
        m_popover = loadWindow(QStringLiteral("PopoverWindow.qml"), QStringLiteral("Popover"));
    }
    // A failed load leaves m_popover null, so the next call tries to load it again.
    if (!m_popover)
        return;
    // Told on every showing, not only the first.
    m_menuPopover->appeared();
    // With no tray, or an invalid tray rectangle, placement falls through to the main window.
    const QRect anchor = m_tray ? m_tray->geometry() : QRect();
    if (anchor.isValid()) {
        QScreen* screen = QGuiApplication::screenAt(anchor.center());
        // Uses the screen under the icon's centre, else the popover's own screen.
        const QRect available = (screen ? screen : m_popover->screen())->availableGeometry();
        m_popover->setPosition(WindowPlacement::popover(anchor, m_popover->size(), available));
    } else if (QQuickWindow* window = mainWindow()) {
        // No tray icon to hang from: from the button that asked, else from
        // the main window's header, inside the screen either way.
        const QRect beside = besideInMainWindow.isValid()
                                 ? QRect(window->mapToGlobal(besideInMainWindow.topLeft().toPoint()),
                                         besideInMainWindow.size().toSize())
                                 : QRect(window->geometry().topRight() - QPoint(200, 0), QSize(200, 60));
        // For example, with no valid button rectangle and the window's top-right corner at (1200,
        // 100), the anchor is the 200 × 60 rectangle at (1000, 100).
        m_popover->setPosition(
            WindowPlacement::popover(beside, m_popover->size(), window->screen()->availableGeometry()));
    }
    // Shown even when neither anchor exists, at whatever position it already has.
    m_popover->show();
    m_popover->requestActivate();
}

void Vuruvizid::navigateFromPopover(int sidebarIndex)
{
    const auto& items = m_sidebar->items();
    // The negative check comes before the unsigned comparison, so -1 cannot wrap to a huge index
    // and pass.
    if (sidebarIndex < 0 || std::size_t(sidebarIndex) >= items.size())
        return;
    raiseMainWindow();
    if (m_popover)
        m_popover->hide();
    const Route route = items[std::size_t(sidebarIndex)].route;
    // Queued to the event loop, so the route changes only after the window has been raised and the
    // popover hidden.
    QMetaObject::invokeMethod(this, [this, route] { m_router->go(route); }, Qt::QueuedConnection);
}

QString Vuruvizid::menuBarImageName(HealthStatus status)
{
    // Each health status has its own tray image name; a value outside the three gives an empty
    // name.
    switch (status) {
    case HealthStatus::good:
        return QStringLiteral("menu_popover_dashboard_logo");
    case HealthStatus::warning:
        return QStringLiteral("menu_popover_dashboard_logo_warning");
    case HealthStatus::critical:
        return QStringLiteral("menu_popover_dashboard_logo_critical");
    }
    return {};
}

void Vuruvizid::setMenuPopoverGlobalHealthStatus(HealthStatus status)
{
    // The status is kept even without a tray, so setUpTray can apply it when the icon is made.
    m_health = status;
    if (m_tray)
        m_tray->setIcon(QIcon(AssetCatalogue::namedImage(menuBarImageName(status)).toString().replace(
            QStringLiteral("qrc:"), QStringLiteral(":"))));
}

void Vuruvizid::setUpTray()
{
    // Without a system tray, m_tray stays null, the tray branches elsewhere are skipped, and the
    // popover anchors to the main window instead.
    if (!QSystemTrayIcon::isSystemTrayAvailable())
        return;
    m_tray = std::make_unique<QSystemTrayIcon>();
    m_trayMenu = std::make_unique<QMenu>();
    m_trayMenu->addAction(tr("Open Vuruvizid"), this, &Vuruvizid::raiseMainWindow);
    QAction* check = m_trayMenu->addAction(tr("Check for Updates…"), m_updater.get(), &UpdateChecker::checkForUpdates);
    // The update entry's enabled state follows the checker: set now, and again on each change.
    check->setEnabled(m_updater->canCheckForUpdates());
    connect(m_updater.get(), &UpdateChecker::canCheckForUpdatesChanged, check,
            [check, updater = m_updater.get()] { check->setEnabled(updater->canCheckForUpdates()); });
    m_trayMenu->addSeparator();
    m_trayMenu->addAction(tr("Quit"), qApp, &QCoreApplication::quit);
    m_tray->setContextMenu(m_trayMenu.get());
    connect(m_tray.get(), &QSystemTrayIcon::activated, this, [this](QSystemTrayIcon::ActivationReason reason) {
        // Only a plain click opens the popover; other activation reasons are ignored here.
        if (reason == QSystemTrayIcon::Trigger)
            showPopover();
    });
    setMenuPopoverGlobalHealthStatus(m_health);
    m_tray->setToolTip(QStringLiteral("Vuruvizid"));
    m_tray->show();
}

SidebarViewModel* Vuruvizid::sidebar() const { return m_sidebar.get(); }
MainWindowViewModel* Vuruvizid::mainWindowModel() const { return m_mainWindow.get(); }
DSMainWindowWrapper* Vuruvizid::navigation() const { return m_navigation.get(); }
TermsGateModel* Vuruvizid::terms() const { return m_terms.get(); }
UpdateChecker* Vuruvizid::updater() const { return m_updater.get(); }
