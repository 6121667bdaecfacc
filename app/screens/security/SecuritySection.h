#pragma once

#include "screens/security/SecurityContext.h"

#include "shell/navigation/LeaveDecision.h"
#include "shell/navigation/NavigateAction.h"
#include "shared/navigation/Route.h"

#include <QObject>
#include <QPointer>
#include <QtQml/qqmlregistration.h>

#include <memory>

Q_MOC_INCLUDE("SecurityDiagnosticsViewModel.h")
Q_MOC_INCLUDE("SecurityHomePageViewModel.h")
Q_MOC_INCLUDE("SecurityListPageViewModel.h")
Q_MOC_INCLUDE("SecurityViewModel.h")

class AnalyticsEventSending;
class MalwareScanning;
class NavigationPreferences;
class RoutePageTable;
class Router;
class SecurityDiagnosticsViewModel;
class SecurityHomePageViewModel;
class SecurityListPageViewModel;
class SecurityViewModel;

// The Security section of the main window: its one view model for the life of
// the window, the page of each Security route with that page's own view
// model, the moves between its pages, and the leave guard and will-leave
// handler it hands the window while it is on screen.
//
// A list page's view model is made when its page comes on screen and kept
// while it stays, so the selection survives every change of the lists; the
// diagnostics page likewise keeps one view model while it is shown.
class SecuritySection : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("The application builds the Security section")

    Q_PROPERTY(SecuritySection::Page page READ page NOTIFY pageChanged)
    Q_PROPERTY(SecurityViewModel* viewModel READ viewModel CONSTANT)
    Q_PROPERTY(SecurityHomePageViewModel* home READ home CONSTANT)
    // The page's own view model while its page is on screen, else null.
    Q_PROPERTY(SecurityListPageViewModel* threatsPage READ threatsPage NOTIFY pageChanged)
    Q_PROPERTY(SecurityListPageViewModel* quarantinePage READ quarantinePage NOTIFY pageChanged)
    Q_PROPERTY(SecurityDiagnosticsViewModel* diagnostics READ diagnostics NOTIFY pageChanged)

public:
    enum class Page { Home, Threats, Quarantine, Diagnostics };
    Q_ENUM(Page)

    // The page of the Security routes in the route table.
    static QUrl pageComponent();
    // The section's context over one analytics sender and one scanner; the scanner's facts
    // (definitions date, diagnostics) are read only from the application's
    // scanner service, and stay empty over any other scanner.
    static SecurityContext contextOf(std::shared_ptr<AnalyticsEventSending> analyticsManager,
                                     std::shared_ptr<MalwareScanning> scanner);

    SecuritySection(SecurityContext context, Router* router, NavigateAction navigate,
                    NavigationPreferences* preferences, QObject* parent = nullptr);
    ~SecuritySection() override;

    void registerWith(RoutePageTable& pages);

    Page page() const { return m_page; }
    SecurityViewModel* viewModel() const { return m_viewModel.get(); }
    SecurityHomePageViewModel* home() const { return m_home.get(); }
    SecurityListPageViewModel* threatsPage() const;
    SecurityListPageViewModel* quarantinePage() const;
    SecurityDiagnosticsViewModel* diagnostics() const;

    // The guard the window asks before it leaves a Security route.
    LeaveDecision evaluateLeave(const Route& current, const Route& target) const;
    // Before the window moves to another section.
    void onWillLeave();

    // Straight to the router: moves inside the section are never guarded.
    Q_INVOKABLE void open(SecuritySection::Page page);
    // The list header's back buttons, through the window's navigation.
    Q_INVOKABLE void backOneStep();
    Q_INVOKABLE void backToHome();

signals:
    void pageChanged();

private:
    static Route routeOf(Page page);
    void followRouter();
    void showPage(Page page);
    void publishPreferences(bool onScreen);

    SecurityContext m_context;
    Router* m_router;
    NavigateAction m_navigate;
    // The application's; gone first when the application closes.
    QPointer<NavigationPreferences> m_preferences;
    std::unique_ptr<SecurityViewModel> m_viewModel;
    std::unique_ptr<SecurityHomePageViewModel> m_home;
    QPointer<SecurityListPageViewModel> m_threatsPage;
    QPointer<SecurityListPageViewModel> m_quarantinePage;
    QPointer<SecurityDiagnosticsViewModel> m_diagnostics;
    Page m_page = Page::Home;
    bool m_onScreen = false;
    bool m_isShown = false;
};
