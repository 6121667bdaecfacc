/*
 * Shows the dashboard's cleanup reviews on one RoutedPage, picking each route's QML file and view
 * model. A Hosting holds the shared view model through a shared_ptr, together with the review host
 * and junk routes made over it. It is replaced when the dashboard's handle differs from the one it
 * holds. The replaced hosting moves to m_retired and is freed at the next followed cleanup route,
 * so a page still on screen keeps reading live objects.
 */
#include "DashboardReviewPages.h"

#include "engine/viewmodel/DashboardSharedViewModel.h"
#include "screens/dashboard/DashboardViewModel.h"
#include "screens/review/DashboardReviewHost.h"
#include "screens/review/JunkFilterButtonID.h"
#include "screens/review/JunkReviewRoute.h"
#include "shell/pages/RoutedPage.h"

DashboardReviewPages::Hosting::~Hosting()
{
    // The routes point at the host, and the host at the shared view model.
    delete junk;
    delete junkTrash;
    // The routes go before the host they point at, and the host goes before `shared`, which is
    // destroyed after this body and only then lets go of the model.
    host.reset();
}

DashboardReviewPages::DashboardReviewPages(DashboardViewModel* dashboard, NavigateAction navigate, QObject* parent)
    : QObject(parent)
    , m_dashboard(dashboard)
    , m_navigate(std::move(navigate))
    , m_page(new RoutedPage(this))
{
    if (m_dashboard)
        connect(m_dashboard, &DashboardViewModel::sharedViewModelChanged, this, &DashboardReviewPages::retireHosting);
}

DashboardReviewPages::~DashboardReviewPages() = default;

DashboardReviewHost* DashboardReviewPages::host() const
{
    return m_hosting ? m_hosting->host.get() : nullptr;
}

QUrl DashboardReviewPages::pageFileFor(Routes::Cleanup::Detail detail)
{
    const QString module = QStringLiteral("qrc:/qt/qml/Vuruvizid/Review/");
    switch (detail) {
    case Routes::Cleanup::Detail::junkFiles:
    case Routes::Cleanup::Detail::junkFilesTrash: return QUrl(module + QStringLiteral("CleanupJunkDetailView.qml"));
    case Routes::Cleanup::Detail::largeAndOldFiles: return QUrl(module + QStringLiteral("LargeOldReviewPage.qml"));
    // Duplicates leaves the switch and gets the duplicates page below.
    case Routes::Cleanup::Detail::duplicates: break;
    }
    return QUrl(module + QStringLiteral("DuplicatesReviewPage.qml"));
}

void DashboardReviewPages::follow(const Route& route)
{
    if (route.section() != Route::Section::dashboard
        || route.dashboardSubroute().kind != Routes::Dashboard::Case::cleanupDetail)
        return;
    // Cleared before the lookup below, so a hosting that the lookup retires lives until the next
    // follow.
    m_retired.clear();
    const Routes::Cleanup::Detail detail = route.dashboardSubroute().cleanupDetail;
    Hosting& hosting = hostingForCurrentSharedViewModel();
    m_page->show(route, RoutePage{pageFileFor(detail), viewModelFor(hosting, detail)});
}

void DashboardReviewPages::retireHosting()
{
    if (m_hosting)
        m_retired.push_back(std::move(m_hosting));
}

DashboardReviewPages::Hosting& DashboardReviewPages::hostingForCurrentSharedViewModel()
{
    std::shared_ptr<DashboardSharedViewModel> shared =
        m_dashboard ? m_dashboard->sharedViewModelHandle() : nullptr;
    // A matching handle, null included, keeps the hosting, so moving between reviews keeps one
    // host and its routes.
    if (m_hosting && m_hosting->shared == shared)
        return *m_hosting;
    retireHosting();
    m_hosting = std::make_unique<Hosting>();
    m_hosting->shared = std::move(shared);
    // With no shared model the hosting stays empty, and every review gets a null view model.
    if (m_hosting->shared) {
        NavigateAction navigate = m_navigate;
        // The action is copied into the lambda, which steps back once with the automatic confirm
        // policy.
        m_hosting->host = std::make_unique<DashboardReviewHost>(*m_hosting->shared, [navigate] {
            navigate(NavigationType::backOneStep(), ConfirmPolicy::automatic());
        });
        m_hosting->junk = new JunkReviewRoute(m_hosting->host.get(), JunkFilterButtonID::all());
        m_hosting->junkTrash =
            new JunkReviewRoute(m_hosting->host.get(), JunkFilterButtonID::category(JunkFileCategory::trash));
    }
    return *m_hosting;
}

QObject* DashboardReviewPages::viewModelFor(Hosting& hosting, Routes::Cleanup::Detail detail) const
{
    switch (detail) {
    case Routes::Cleanup::Detail::junkFiles: return hosting.junk;
    case Routes::Cleanup::Detail::junkFilesTrash: return hosting.junkTrash;
    case Routes::Cleanup::Detail::largeAndOldFiles:
    case Routes::Cleanup::Detail::duplicates: break;
    }
    return hosting.host.get();
}
