#pragma once

#include "shell/navigation/LeaveDecision.h"
#include "shell/navigation/NavigateAction.h"
#include "shell/navigation/Route.h"

#include <QCoroTask>
#include <QMetaObject>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QUrl>
#include <QtQml/qqmlregistration.h>

#include <memory>

Q_MOC_INCLUDE("screens/dashboard/DashboardViewModel.h")

class DashboardHomeViewModel;
class DashboardSharedViewModel;
class DashboardViewModel;
class InAppNotificationCenter;
class LeaveGuardBox;
class FeatureWillLeaveBox;
class NavigationPreferences;
class Router;

// The Dashboard section's root: which page a dashboard route shows, what the
// pages' callbacks do (navigation and calls on the shared view model), the
// section's leave guard and will-leave handler while the section is on
// screen, and the reminders' in-app notifications. It holds no state of its
// own beyond that wiring; everything shown comes from the section's view
// model. Main thread.
class DashboardView : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("The application builds the dashboard section")

    Q_PROPERTY(DashboardViewModel* viewModel READ viewModel CONSTANT)
    // The current shared view model; a new one after every reset.
    Q_PROPERTY(DashboardSharedViewModel* sharedViewModel READ sharedViewModel NOTIFY sharedViewModelChanged)
    Q_PROPERTY(DashboardHomeViewModel* homeViewModel READ homeViewModel CONSTANT)
    // The page of the dashboard route on screen (the last dashboard route seen).
    Q_PROPERTY(DashboardView::Page page READ page NOTIFY pageChanged)
    // The QML file of that page.
    Q_PROPERTY(QUrl pageFile READ pageFile NOTIFY pageChanged)
    // The page belongs to another section (it reads the routed page, not the dashboard).
    Q_PROPERTY(bool isHostedPage READ isHostedPage NOTIFY pageChanged)

public:
    // The pages of the dashboard's routes. The hosted pages of the other
    // sections (review, performance, security) come with those sections.
    enum class Page { Home, Scan, Action, CleanupDetail, PerformanceDetail, SecurityDetail };
    Q_ENUM(Page)

    // The view order under which the section publishes its leave guard.
    static constexpr int viewOrder = 1;

    DashboardView(DashboardViewModel* viewModel, Router* router, NavigateAction navigate,
                  NavigationPreferences* preferences, InAppNotificationCenter* notifications,
                  QObject* parent = nullptr);
    ~DashboardView() override;

    DashboardViewModel* viewModel() const;
    DashboardSharedViewModel* sharedViewModel() const;
    DashboardHomeViewModel* homeViewModel() const;
    Page page() const { return m_page; }
    QUrl pageFile() const { return pageFileFor(m_page); }
    bool isHostedPage() const { return isHosted(m_page); }

    static Page pageFor(const Routes::Dashboard& subroute);
    static bool isHosted(Page page);
    // Hosted pages show the shell's coming-soon page until their sections bring them.
    static QUrl pageFileFor(Page page);

    // The leave guard: the first route is the one being left.
    LeaveDecision evaluateLeave(const Route& from, const Route& to) const;
    // Run by the main window before it leaves the section: starts it over.
    QCoro::Task<void> onWillLeave();

    // The home page came on screen: the section starts over and the page
    // reads the last stored scan.
    Q_INVOKABLE void homeShown();
    // The scan page's "Cancel".
    Q_INVOKABLE void cancelScan();
    // The results page's button.
    Q_INVOKABLE void resultsAction();

    // The reminders' answers.
    void onSmartScanNotification();
    void onPerformanceTabNotification();
    void onCleanUpTabNotification();

signals:
    void sharedViewModelChanged();
    void pageChanged();

private:
    void followRoute();
    void followSharedViewModel();
    void openScanRequestedByHome();
    void scanStatusChanged();
    void go(const Route& route);
    // Starts, after the caller has returned, a scan on the shared view model
    // current at that moment; the task holds it until the scan has started.
    void startScanAfterNavigation();
    void publishSectionPreferences(bool onScreen);
    void notificationPosted(const QString& name);

    QPointer<DashboardViewModel> m_viewModel;
    QPointer<Router> m_router;
    NavigateAction m_navigate;
    QPointer<NavigationPreferences> m_preferences;
    std::shared_ptr<LeaveGuardBox> m_leaveGuard;
    std::shared_ptr<FeatureWillLeaveBox> m_willLeave;
    bool m_published = false;
    Page m_page = Page::Home;
    bool m_dashboardOnScreen = false;
    QMetaObject::Connection m_statusConnection;
};
