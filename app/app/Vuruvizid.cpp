/*
 * Builds the running application and wires its parts together: the shared services in AppContext,
 * the account view model with its sign-in redirect channel, the ShellFrame, the start-up
 * LaunchTasks, the CPU sampler and, when the frame has one, the tray icon with its menu. The main
 * window and the popover are QML windows loaded on first use through the single engine, and each
 * is found among the engine's root objects by its objectName. The popover opens under the tray
 * icon, or beside the main window when no usable tray geometry exists. Navigation asked for from
 * the popover raises the main window and then routes through the frame's router.
 */
#include "app/Vuruvizid.h"

#include "account/SignInRedirectChannel.h"
#include "account/UserManager.h"
#include "app/context/AppContext.h"
#include "app/startup/ElasticLaunchAnalytics.h"
#include "app/startup/LaunchTasks.h"
#include "app/startup/StartupProbe.h"
#include "design/AssetCatalogue.h"
#include "design/DecorationClock.h"
#include "design/DesignSystem.h"
#include "notifications/LocalNotificationsManager.h"
#include "performance/DiskHealthService.h"
#include "performance/RAMOptimizingService.h"
#include "platform/BrowserLauncher.h"
#include "platform/ProcNetworkInterfaceReader.h"
#include "popover/CleanupStorageService.h"
#include "popover/CPUHistoryStore.h"
#include "popover/MenuPopover.h"
#include "security/MalwareScannerService.h"
#include "shell/ShellFrame.h"
#include "shell/account/AccountViewModel.h"
#include "shell/navigation/DSMainWindowWrapper.h"
#include "shell/navigation/Router.h"
#include "shell/sections/SectionInstaller.h"
#include "shell/sidebar/SidebarViewModel.h"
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

Q_IMPORT_QML_PLUGIN(Vuruvizid_ShellPlugin)
Q_IMPORT_QML_PLUGIN(Vuruvizid_AccountPlugin)

namespace {

const QUrl mainWindowFile(QStringLiteral("qrc:/qt/qml/Vuruvizid/Shell/Main.qml"));
const QUrl popoverWindowFile(QStringLiteral("qrc:/qt/qml/Vuruvizid/Popover/PopoverWindow.qml"));

} // namespace

Vuruvizid::Vuruvizid(const AppConfiguration& configuration,
                     std::shared_ptr<UserNotificationCenter> notificationCenter, QObject* parent)
    : QObject(parent)
    , m_context(std::make_unique<AppContext>(configuration, std::move(notificationCenter)))
{
    // Must come before the frame is made: the frame is handed m_account.get(), which is still null
    // until setUpAccount runs.
    setUpAccount();
    m_frame = std::make_unique<ShellFrame>(configuration, m_context->sharedServices(), m_account.get(),
                                           QSystemTrayIcon::isSystemTrayAvailable());
    connect(m_frame.get(), &ShellFrame::popoverRequested, this, [this](const QRectF& beside) { showPopover(beside); });
    m_launchTasks = std::make_unique<LaunchTasks>(
        m_context->userManager(), std::make_shared<ElasticLaunchAnalytics>(m_context->analyticsManager()),
        m_context->malwareScannerService(), m_context->localNotificationsManager());
    // Accepting the terms hands control to the launch tasks.
    m_frame->terms()->onAccepted = [tasks = m_launchTasks.get()] { tasks->onTermsAccepted(); };
    // The answer of a check shows in the main window, brought forward.
    connect(m_frame->updater(), &UpdateChecker::checkFinished, this, &Vuruvizid::raiseMainWindow);

    DesignSystem::prepareEngine(m_engine);
    // Warnings add up over the whole run and are never cleared, so qmlWarnings() returns
    // everything the engine has reported since construction.
    connect(&m_engine, &QQmlEngine::warnings, this, [this](const QList<QQmlError>& errors) {
        for (const QQmlError& error : errors)
            m_qmlWarnings.append(error.toString());
    });
    m_cpuHistory = std::make_unique<CPUHistoryStore>(std::chrono::seconds(40));
    // Sampling begins at construction, so the popover's chart already has history when it first
    // opens.
    m_cpuHistory->start();
    // hasTray() depends on the isSystemTrayAvailable() value passed to the frame above; without a
    // tray, the popover can only be opened from the main window.
    if (m_frame->hasTray())
        setUpTray();
}

Vuruvizid::~Vuruvizid() = default;

void Vuruvizid::install(std::unique_ptr<SectionInstaller> section)
{
    // The section installs into the frame first and is kept afterwards; m_sections is declared
    // before m_frame, so sections are destroyed after the frame.
    section->install(*m_frame);
    m_sections.push_back(std::move(section));
}

MenuPopover* Vuruvizid::menuPopover()
{
    // Built once on first use; every later call returns the same instance.
    if (m_menuPopover)
        return m_menuPopover.get();
    MenuPopover::Dependencies dependencies;
    dependencies.dashboard = MenuPopoverDashboardViewModel::Dependencies::system(m_context->ramOptimizingService());
    dependencies.cpuHistory = m_cpuHistory.get();
    dependencies.fileSystem = m_context->fileSystemService();
    dependencies.diskHealth = std::make_shared<DiskHealthService>();
    dependencies.network = std::make_shared<platform::ProcNetworkInterfaceReader>();
    // A factory, so each call creates a new CleanupStorageService, and all of them share the one
    // file-system service.
    dependencies.makeStorageService = [fileSystem = m_context->fileSystemService()] {
        return std::make_shared<CleanupStorageService>(CleanupStorageService::Scanners::system(), fileSystem);
    };
    // A Cleanup page chosen in the popover shows in the main window, brought forward.
    dependencies.navigateToMainApp = [this](Routes::Cleanup::Route route) {
        raiseMainWindow();
        router().go(Route::cleanup(route));
    };
    dependencies.openMainWindow = [this] { raiseMainWindow(); };
    dependencies.dismiss = [this] {
        // m_popover is a QPointer, so it is null both before the popover loads and after its
        // window is destroyed.
        if (m_popover)
            m_popover->hide();
    };
    m_menuPopover = std::make_unique<MenuPopover>(std::move(dependencies));
    return m_menuPopover.get();
}

void Vuruvizid::setUpAccount()
{
    UserManager& userManager = m_context->accountUserManager();
    m_account = std::make_unique<AccountViewModel>(userManager, m_context->analyticsEventSender(),
                                                   BrowserLauncher().asUrlOpener());
    m_signInRedirects = std::make_unique<SignInRedirectChannel>();
    connect(m_signInRedirects.get(), &SignInRedirectChannel::redirectReceived, &userManager,
            &UserManager::handleRedirect);
    // The redirect socket opens with the first sign-in: the browser's answer
    // can only come after one, and an instance that never signs in leaves
    // the socket to one that does.
    connect(&userManager, &UserManager::isPresentingAuthenticationUIChanged, m_signInRedirects.get(),
            [this, &userManager] {
                // The flag is set only from listen()'s result, so a failed listen leaves it false
                // and the next sign-in that opens the browser tries again.
                if (userManager.isPresentingAuthenticationUI() && !m_signInRedirectsListening)
                    m_signInRedirectsListening = m_signInRedirects->listen();
            });
}

bool Vuruvizid::showMainWindow()
{
    // An existing window is only brought forward: it is not reloaded and not centred again.
    if (QQuickWindow* existing = mainWindow()) {
        existing->show();
        existing->raise();
        existing->requestActivate();
        return true;
    }
    // Pages registered by the sections since the view model was made.
    mainWindowModel()->refreshPage();
    QQuickWindow* window = loadWindow(mainWindowFile, QStringLiteral("MainWindow"),
                                      {{QStringLiteral("shell"), QVariant::fromValue<QObject*>(m_frame.get())}});
    // On failure nothing is kept, so the next call tries the load again.
    if (!window)
        return false;
    // Centring happens only here, when the window is first created; a window the user has moved
    // keeps its place.
    if (QScreen* screen = window->screen())
        window->setPosition(WindowPlacement::centred(window->size(), screen->availableGeometry()));
    // Runs once for each window created, so the appearance and activation hooks are not connected
    // twice.
    watchMainWindow(window);
    StartupProbe::watch(window);
    window->show();
    return true;
}

QQuickWindow* Vuruvizid::loadWindow(const QUrl& file, const QString& objectName, const QVariantMap& properties)
{
    // Initial properties apply to the load that follows; each call sets its own before loading.
    m_engine.setInitialProperties(properties);
    m_engine.load(file);
    // Root objects pile up across loads (main window, popover), so the new window is picked out by
    // objectName. If the matching root is not a QQuickWindow, the result is null.
    for (QObject* root : m_engine.rootObjects()) {
        if (root->objectName() != objectName)
            continue;
        auto* window = qobject_cast<QQuickWindow*>(root);
        if (window)
            DecorationClock::shared().followRendererOf(window);
        return window;
    }
    return nullptr;
}

void Vuruvizid::watchMainWindow(QQuickWindow* window)
{
    // The appearance work runs each time the content comes on screen again
    // (for example reopened from the tray); its once-only steps guard themselves.
    connect(window, &QWindow::visibleChanged, m_launchTasks.get(), [tasks = m_launchTasks.get()](bool visible) {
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
    showMainWindow();
}

void Vuruvizid::showPopover(const QRectF& besideInMainWindow)
{
    if (!m_popover) {
        // Loaded only the first time; if that load fails, m_popover stays null and the next call
        // tries again.
        m_popover = loadWindow(popoverWindowFile, QStringLiteral("Popover"),
                               {{QStringLiteral("popover"), QVariant::fromValue<QObject*>(menuPopover())}});
        // Its frames count with the main window's: whoever waits for the
        // application to settle waits for the popover's first frames too.
        StartupProbe::watch(m_popover);
    }
    if (!m_popover)
        return;
    // Called on every showing, not only the first.
    m_menuPopover->appeared();
    // An invalid rectangle means there is no tray, or the platform reports no icon geometry;
    // either case falls through to the main-window placement.
    const QRect anchor = m_tray ? m_tray->geometry() : QRect();
    if (anchor.isValid()) {
        QScreen* screen = QGuiApplication::screenAt(anchor.center());
        const QRect available = (screen ? screen : m_popover->screen())->availableGeometry();
        m_popover->setPosition(WindowPlacement::popover(anchor, m_popover->size(), available));
    } else if (QQuickWindow* window = mainWindow()) {
        // No tray icon to hang from: from the button that asked, else from
        // the main window's header, inside the screen either way.
        const QRect beside = besideInMainWindow.isValid()
                                 ? QRect(window->mapToGlobal(besideInMainWindow.topLeft().toPoint()),
                                         besideInMainWindow.size().toSize())
                                 : QRect(window->geometry().topRight() - QPoint(200, 0), QSize(200, 60));
        m_popover->setPosition(
            WindowPlacement::popover(beside, m_popover->size(), window->screen()->availableGeometry()));
    }
    // With neither a tray anchor nor a main window, the popover is shown wherever it last was,
    // without being positioned.
    m_popover->show();
    m_popover->requestActivate();
}

void Vuruvizid::navigateFromPopover(int sidebarIndex)
{
    const auto& items = sidebar()->items();
    // An index outside the sidebar's items does nothing: the main window is not raised and the
    // popover is not hidden.
    if (sidebarIndex < 0 || std::size_t(sidebarIndex) >= items.size())
        return;
    raiseMainWindow();
    if (m_popover)
        m_popover->hide();
    const Route route = items[std::size_t(sidebarIndex)].route;
    // The route is copied into the lambda, and navigation runs later from the event loop, after
    // this call has returned.
    QMetaObject::invokeMethod(this, [this, route] { router().go(route); }, Qt::QueuedConnection);
}

QString Vuruvizid::menuBarImageName(HealthStatus status)
{
    switch (status) {
    case HealthStatus::good:
        return QStringLiteral("menu_popover_dashboard_logo");
    case HealthStatus::warning:
        return QStringLiteral("menu_popover_dashboard_logo_warning");
    case HealthStatus::critical:
        return QStringLiteral("menu_popover_dashboard_logo_critical");
    }
    // Only reached for a value outside the three enumerators; it gives an empty name.
    return {};
}

void Vuruvizid::setMenuPopoverGlobalHealthStatus(HealthStatus status)
{
    // Kept even without a tray, so that setUpTray can apply the status when the tray is created.
    m_health = status;
    if (m_tray)
        m_tray->setIcon(QIcon(AssetCatalogue::namedImage(menuBarImageName(status)).toString().replace(
            QStringLiteral("qrc:"), QStringLiteral(":"))));
}

void Vuruvizid::setUpTray()
{
    m_tray = std::make_unique<QSystemTrayIcon>();
    m_trayMenu = std::make_unique<QMenu>();
    m_trayMenu->addAction(tr("Open Vuruvizid"), this, &Vuruvizid::raiseMainWindow);
    UpdateChecker* updater = m_frame->updater();
    QAction* check = m_trayMenu->addAction(tr("Check for Updates…"), updater, &UpdateChecker::checkForUpdates);
    // The action's enabled state follows canCheckForUpdates through the connection below.
    check->setEnabled(updater->canCheckForUpdates());
    connect(updater, &UpdateChecker::canCheckForUpdatesChanged, check,
            [check, updater] { check->setEnabled(updater->canCheckForUpdates()); });
    m_trayMenu->addSeparator();
    m_trayMenu->addAction(tr("Quit"), qApp, &QCoreApplication::quit);
    m_tray->setContextMenu(m_trayMenu.get());
    connect(m_tray.get(), &QSystemTrayIcon::activated, this, [this](QSystemTrayIcon::ActivationReason reason) {
        // Only a Trigger activation (a plain click) opens the popover; the context menu set above
        // handles the menu request.
        if (reason == QSystemTrayIcon::Trigger)
            showPopover();
    });
    // Applies whatever status was set before the tray existed, which is good by default.
    setMenuPopoverGlobalHealthStatus(m_health);
    m_tray->setToolTip(QStringLiteral("Vuruvizid"));
    m_tray->show();
}

// These accessors all forward to the frame, which owns the navigation, sidebar, terms and update
// objects.
Router& Vuruvizid::router() const { return m_frame->router(); }
NavigationPreferences& Vuruvizid::navigationPreferences() const { return m_frame->navigationPreferences(); }
RoutePageTable& Vuruvizid::routePages() const { return m_frame->routePages(); }
SidebarViewModel* Vuruvizid::sidebar() const { return m_frame->sidebar(); }
MainWindowViewModel* Vuruvizid::mainWindowModel() const { return m_frame->mainWindowModel(); }
DSMainWindowWrapper* Vuruvizid::navigation() const { return m_frame->navigation(); }
TermsGateModel* Vuruvizid::terms() const { return m_frame->terms(); }
UpdateChecker* Vuruvizid::updater() const { return m_frame->updater(); }
