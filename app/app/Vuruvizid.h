#pragma once

#include "shared/configuration/AppConfiguration.h"
#include "shell/pages/RoutePageTable.h"

#include <QObject>
#include <QPointer>
#include <QQmlApplicationEngine>
#include <QRectF>
#include <QStringList>

#include <memory>
#include <vector>

class AccountViewModel;
class AppContext;
class ApplicationActivation;
class CPUHistoryStore;
class DSMainWindowWrapper;
class LaunchTasks;
class MainWindowViewModel;
class MenuPopover;
class NavigationPreferences;
class QMenu;
class QQuickWindow;
class QSystemTrayIcon;
class Router;
class SectionInstaller;
class ShellFrame;
class SidebarViewModel;
class SignInRedirectChannel;
class TermsGateModel;
class UpdateChecker;
class UserNotificationCenter;

// The application: its shared services, the main window's frame with the
// sections installed into it, the tray icon with its popover, the account's
// sign-in wiring, the start-up work and the update check. One per process,
// on the main thread.
class Vuruvizid : public QObject {
    Q_OBJECT

public:
    enum class HealthStatus { good, warning, critical };

    // Throws StartupConfigurationError when the configuration is unusable.
    Vuruvizid(const AppConfiguration& configuration, std::shared_ptr<UserNotificationCenter> notificationCenter,
              QObject* parent = nullptr);
    ~Vuruvizid() override;

    // Installs a section into the frame and keeps it for the application's
    // run; before the main window loads.
    void install(std::unique_ptr<SectionInstaller> section);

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
    void showPopover(const QRectF& besideInMainWindow = QRectF());
    // A page chosen in the popover: straight to the router, no leave guard.
    void navigateFromPopover(int sidebarIndex);
    void raiseMainWindow();
    void setMenuPopoverGlobalHealthStatus(HealthStatus status);
    // "menu_popover_dashboard_logo", "…_warning" or "…_critical".
    static QString menuBarImageName(HealthStatus status);

    AppContext& context() const { return *m_context; }
    ShellFrame& frame() const { return *m_frame; }
    Router& router() const;
    // Where the section pages publish their leave guard and will-leave handler.
    NavigationPreferences& navigationPreferences() const;
    // Where each section registers its page for its routes, before the window loads.
    RoutePageTable& routePages() const;
    LaunchTasks& launchTasks() const { return *m_launchTasks; }

    SidebarViewModel* sidebar() const;
    MainWindowViewModel* mainWindowModel() const;
    DSMainWindowWrapper* navigation() const;
    TermsGateModel* terms() const;
    UpdateChecker* updater() const;
    AccountViewModel* account() const { return m_account.get(); }
    bool hasTray() const { return m_tray != nullptr; }
    // The popover's pages and figures, made when the popover first opens.
    MenuPopover* menuPopover();
    // Samples the processors for the popover's chart from start to end.
    CPUHistoryStore& cpuHistory() const { return *m_cpuHistory; }

private:
    void setUpTray();
    void setUpAccount();
    QQuickWindow* loadWindow(const QUrl& file, const QString& objectName, const QVariantMap& properties);
    void watchMainWindow(QQuickWindow* window);

    std::unique_ptr<AppContext> m_context;
    std::unique_ptr<AccountViewModel> m_account;
    std::unique_ptr<SignInRedirectChannel> m_signInRedirects;
    bool m_signInRedirectsListening = false;
    // Before the frame: a section's view models outlive the pages and guards
    // the frame holds of them.
    std::vector<std::unique_ptr<SectionInstaller>> m_sections;
    std::unique_ptr<ShellFrame> m_frame;
    std::unique_ptr<LaunchTasks> m_launchTasks;
    std::unique_ptr<ApplicationActivation> m_activation;
    std::unique_ptr<QSystemTrayIcon> m_tray;
    std::unique_ptr<QMenu> m_trayMenu;
    HealthStatus m_health = HealthStatus::good;
    std::unique_ptr<CPUHistoryStore> m_cpuHistory;
    std::unique_ptr<MenuPopover> m_menuPopover;
    QQmlApplicationEngine m_engine;
    QPointer<QQuickWindow> m_popover;
    QStringList m_qmlWarnings;
};
