#pragma once

#include "shell/navigation/LeaveDecision.h"
#include "shell/navigation/NavigateAction.h"
#include "shared/navigation/Route.h"
#include "screens/dashboard/cards/ResultCardDestination.h"

#include <QCoroTask>
#include <QMetaObject>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QUrl>
#include <QtQml/qqmlregistration.h>

#include <memory>

Q_MOC_INCLUDE("screens/dashboard/DashboardViewModel.h")
Q_MOC_INCLUDE("DashboardPerformanceHost.h")
Q_MOC_INCLUDE("DashboardSecurityHost.h")
Q_MOC_INCLUDE("shell/pages/RoutedPage.h")

class DashboardHomeViewModel;
class DashboardPerformanceHost;
class DashboardReviewPages;
class DashboardSecurityHost;
class DashboardSharedViewModel;
class DashboardViewModel;
class InAppNotificationCenter;
class LeaveGuardBox;
class FeatureWillLeaveBox;
class NavigationPreferences;
class Router;
class RoutedPage;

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
    // The Performance and Security pages the dashboard shows over its own data.
    Q_PROPERTY(DashboardPerformanceHost* performanceHost READ performanceHost CONSTANT)
    Q_PROPERTY(DashboardSecurityHost* securityHost READ securityHost CONSTANT)
    // What the Cleanup section's review pages read on a cleanup detail route.
    Q_PROPERTY(RoutedPage* reviewPage READ reviewPage CONSTANT)

public:
    // The pages of the dashboard's routes. The Performance and Security
    // detail pages are the dashboard's own wrappers around those sections'
    // pages; the cleanup review pages are the Cleanup section's own.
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
    QUrl pageFile() const;
    bool isHostedPage() const { return isHosted(m_page); }
    DashboardPerformanceHost* performanceHost() const { return m_performanceHost; }
    DashboardSecurityHost* securityHost() const { return m_securityHost; }
    RoutedPage* reviewPage() const;
    DashboardReviewPages* reviewPages() const { return m_reviewPages; }

    static Page pageFor(const Routes::Dashboard& subroute);
    static bool isHosted(Page page);
    // The page file of every page but the cleanup reviews, whose file
    // depends on the review (reviewPage's component).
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
    // A result card or one of its rows sends the user on.
    Q_INVOKABLE void openCardDestination(dashboardcards::ResultCardDestination::Value destination);
    // Where a card's destination lies: the dashboard's own detail pages,
    // except the security card's way back to a failed scan.
    static Route routeFor(dashboardcards::ResultCardDestination::Value destination);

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
    DashboardPerformanceHost* m_performanceHost = nullptr;
    DashboardSecurityHost* m_securityHost = nullptr;
    DashboardReviewPages* m_reviewPages = nullptr;
};
