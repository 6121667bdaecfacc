#pragma once

#include "shared/configuration/AppConfiguration.h"
#include "shell/pages/RoutePageTable.h"

#include <QObject>
#include <QPointer>
#include <QQmlApplicationEngine>
#include <QRectF>
#include <QStringList>
#include <QtQml/qqmlregistration.h>

#include <memory>

Q_MOC_INCLUDE("popover/MenuPopover.h")
Q_MOC_INCLUDE("screens/account/AccountViewModel.h")
Q_MOC_INCLUDE("shell/navigation/DSMainWindowWrapper.h")
Q_MOC_INCLUDE("shell/sidebar/SidebarViewModel.h")
Q_MOC_INCLUDE("shell/terms/TermsGateModel.h")
Q_MOC_INCLUDE("shell/update/UpdateChecker.h")
Q_MOC_INCLUDE("shell/window/MainWindowViewModel.h")

class AccountViewModel;
class AppContext;
class CleanupViewModel;
class CPUHistoryStore;
class MenuPopover;
class DashboardViewModel;
class ApplicationActivation;
class DSMainWindowWrapper;
class LaunchTasks;
class MainWindowViewModel;
class NavigationPreferences;
class QMenu;
class QQuickWindow;
class QSystemTrayIcon;
class Router;
class SignInRedirectChannel;
class SidebarViewModel;
class TermsGateModel;
class UpdateChecker;
class UserNotificationCenter;

// The application: its shared services, the main window with its sidebar,
// routes and terms gate, the tray icon with its popover, the start-up work
// and the update check. One per process, on the main thread.
class Vuruvizid : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("There is one application, made by main()")

    // The sidebar's four sections.
    Q_PROPERTY(SidebarViewModel* sidebar READ sidebar CONSTANT)
    // The page on screen, its background and the login flag.
    Q_PROPERTY(MainWindowViewModel* mainWindow READ mainWindowModel CONSTANT)
    // The leave-guard flow with its confirmation alert.
    Q_PROPERTY(DSMainWindowWrapper* navigation READ navigation CONSTANT)
    // The first-run terms sheet.
    Q_PROPERTY(TermsGateModel* terms READ terms CONSTANT)
    // "Check for Updates…" and its answer.
    Q_PROPERTY(UpdateChecker* updater READ updater CONSTANT)
    // The account avatar and card of the header.
    Q_PROPERTY(AccountViewModel* account READ account CONSTANT)
    // Whether a system tray shows the icon; without one the popover opens from the main window.
    Q_PROPERTY(bool hasTray READ hasTray CONSTANT)
    // The popover's pages and figures, made when the popover first opens.
    Q_PROPERTY(MenuPopover* menuPopover READ menuPopover CONSTANT)

public:
    enum class HealthStatus { good, warning, critical };
    Q_ENUM(HealthStatus)

    // Throws StartupConfigurationError when the configuration is unusable.
    Vuruvizid(const AppConfiguration& configuration, std::shared_ptr<UserNotificationCenter> notificationCenter,
              QObject* parent = nullptr);
    ~Vuruvizid() override;

    // Loads and shows the main window, centred on its screen the first time;
    // false when it could not be created.
    bool showMainWindow();
    QQuickWindow* mainWindow() const;
    // The popover's window once it was first opened, else null.
    QQuickWindow* popoverWindow() const;
    // Every warning the QML engine reported.
    const QStringList& qmlWarnings() const { return m_qmlWarnings; }

    // Opens the popover below the tray icon or, without a tray, beside
    // `besideInMainWindow`, a rectangle of the main window's scene.
    Q_INVOKABLE void showPopover(const QRectF& besideInMainWindow = QRectF());
    // A page chosen in the popover: straight to the router, no leave guard.
    Q_INVOKABLE void navigateFromPopover(int sidebarIndex);
    Q_INVOKABLE void raiseMainWindow();
    void setMenuPopoverGlobalHealthStatus(HealthStatus status);
    // "menu_popover_dashboard_logo", "…_warning" or "…_critical".
    static QString menuBarImageName(HealthStatus status);

    AppContext& context() const { return *m_context; }
    // The Dashboard section's composition root, built over the context when
    // the window first needs it.
    DashboardViewModel& dashboard();
    // The Cleanup section's composition root, registered with the route table.
    CleanupViewModel& cleanup() const { return *m_cleanup; }
    Router& router() const { return *m_router; }
    // Where the section pages publish their leave guard and will-leave handler.
    NavigationPreferences& navigationPreferences() const { return *m_preferences; }
    // Where each section registers its page for its routes, before the window loads.
    RoutePageTable& routePages() { return m_pages; }
    LaunchTasks& launchTasks() const { return *m_launchTasks; }

    SidebarViewModel* sidebar() const;
    MainWindowViewModel* mainWindowModel() const;
    DSMainWindowWrapper* navigation() const;
    TermsGateModel* terms() const;
    UpdateChecker* updater() const;
    AccountViewModel* account() const { return m_account.get(); }
    bool hasTray() const { return m_tray != nullptr; }
    MenuPopover* menuPopover();
    // Samples the processors for the popover's chart from start to end.
    CPUHistoryStore& cpuHistory() const { return *m_cpuHistory; }

private:
    void setUpTray();
    QQuickWindow* loadWindow(const QString& file, const QString& objectName);
    void watchMainWindow(QQuickWindow* window);
    void registerCleanupSection();
    void publishCleanupHooks();
    void setUpAccount();

    std::unique_ptr<AppContext> m_context;
    std::unique_ptr<Router> m_router;
    RoutePageTable m_pages;
    std::unique_ptr<DSMainWindowWrapper> m_navigation;
    std::unique_ptr<NavigationPreferences> m_preferences;
    std::unique_ptr<SidebarViewModel> m_sidebar;
    std::unique_ptr<MainWindowViewModel> m_mainWindow;
    std::unique_ptr<LaunchTasks> m_launchTasks;
    std::unique_ptr<TermsGateModel> m_terms;
    std::unique_ptr<UpdateChecker> m_updater;
    std::unique_ptr<ApplicationActivation> m_activation;
    std::unique_ptr<QSystemTrayIcon> m_tray;
    std::unique_ptr<QMenu> m_trayMenu;
    std::unique_ptr<DashboardViewModel> m_dashboard;
    std::unique_ptr<CleanupViewModel> m_cleanup;
    bool m_cleanupHooksPublished = false;
    std::unique_ptr<CPUHistoryStore> m_cpuHistory;
    std::unique_ptr<MenuPopover> m_menuPopover;
    std::unique_ptr<AccountViewModel> m_account;
    std::unique_ptr<SignInRedirectChannel> m_signInRedirects;
    bool m_signInRedirectsListening = false;
    HealthStatus m_health = HealthStatus::good;
    QQmlApplicationEngine m_engine;
    QPointer<QQuickWindow> m_popover;
    QStringList m_qmlWarnings;
};
