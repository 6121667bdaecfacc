/*
 * Builds the Cleanup section when the shell installs it. It creates one view model over the shared
 * services and wires navigation callbacks for opening a review and going back. It registers pages
 * for the panel and four review routes. It also publishes leave hooks in the navigation
 * preferences. Each router path change re-checks the hooks, but they are published or withdrawn
 * only when the current route crosses into or out of the Cleanup section.
 */
#include "screens/cleanup/CleanupSectionInstaller.h"

#include "screens/cleanup/CleanupViewModel.h"
#include "screens/review/JunkReviewRoute.h"
#include "shell/navigation/FeatureWillLeaveBox.h"
#include "shell/navigation/LeaveGuardBox.h"
#include "shell/navigation/NavigationPreferences.h"
#include "shell/navigation/Router.h"
#include "shell/pages/RoutePageTable.h"
#include "shell/sections/SectionHost.h"
#include "shell/sections/SharedServices.h"

namespace {

using Detail = Routes::Cleanup::Detail;

// Where the section's published values go in the main window's view order.
constexpr int cleanupSectionOrder = 100;

// Wraps a detail in the Cleanup section's route, as every review page registration and review
// navigation does.
Route reviewRoute(Detail detail)
{
    return Route::cleanup(Routes::Cleanup::Route::detailOf(detail));
}

// The view model's three review kinds map to route details. The duplicates case breaks to the
// trailing return, so the function always yields a value.
Detail reviewDetail(CleanupViewModel::ReviewDetail detail)
{
    switch (detail) {
    case CleanupViewModel::ReviewDetail::junkFiles:
        return Detail::junkFiles;
    case CleanupViewModel::ReviewDetail::largeAndOldFiles:
        return Detail::largeAndOldFiles;
    case CleanupViewModel::ReviewDetail::duplicates:
        break;
    }
    return Detail::duplicates;
}

} // namespace

CleanupSectionInstaller::CleanupSectionInstaller() = default;
CleanupSectionInstaller::~CleanupSectionInstaller() = default;

// The view model must exist before any page is registered, because the panel and review pages
// receive pointers to it or its routes.
void CleanupSectionInstaller::install(SectionHost& host)
{
    const SharedServices& shared = host.services();
    m_viewModel = std::make_unique<CleanupViewModel>(shared.fileAccessPermissionsService, shared.fileSystemService,
                                                     shared.analyticsManager);
    // Both callbacks hold their own copy of the host's navigate action, so they stay callable
    // after install returns. Each navigation uses the automatic confirm policy, which lets the
    // published leave guard decide.
    m_viewModel->setOpenReview([navigate = host.navigateAction()](CleanupViewModel::ReviewDetail detail) {
        navigate(NavigationType::go(reviewRoute(reviewDetail(detail))), ConfirmPolicy::automatic());
    });
    m_viewModel->setBackOneStep([navigate = host.navigateAction()] {
        navigate(NavigationType::backOneStep(), ConfirmPolicy::automatic());
    });

    RoutePageTable& pages = host.routePages();
    // The panel only: the review routes get their own pages.
    pages.registerRoute(Route::cleanup(Routes::Cleanup::Route::home()),
                        {QUrl(QStringLiteral("qrc:/qt/qml/Vuruvizid/Cleanup/CleanupPage.qml")), m_viewModel.get()});
    // The reviews, over the section's own findings and fix path.
    const QUrl junkReview(QStringLiteral("qrc:/qt/qml/Vuruvizid/Review/CleanupJunkDetailView.qml"));
    // Both junk routes load the same QML view but get different route objects: the plain junk
    // review and its trash variant.
    pages.registerRoute(reviewRoute(Detail::junkFiles), {junkReview, m_viewModel->junkReviewRoute()});
    pages.registerRoute(reviewRoute(Detail::junkFilesTrash), {junkReview, m_viewModel->junkTrashReviewRoute()});
    // Duplicates and large-and-old files share the view model's review host. They differ only in
    // their QML file under the Review folder.
    for (const auto& [detail, page] : {std::pair{Detail::duplicates, "DuplicatesReviewPage.qml"},
                                       std::pair{Detail::largeAndOldFiles, "LargeOldReviewPage.qml"}})
        pages.registerRoute(reviewRoute(detail), {QUrl(QStringLiteral("qrc:/qt/qml/Vuruvizid/Review/") + QLatin1String(page)),
                                                  m_viewModel->reviewHost()});

    Router& router = host.router();
    NavigationPreferences& preferences = host.navigationPreferences();
    // The host's section parent is the connection's context object, so the lambda stops firing
    // once that object is destroyed. The direct call below covers the route already current at
    // install time.
    QObject::connect(&router, &Router::pathChanged, host.sectionParent(),
                     [this, &router, &preferences] { publishHooks(router, preferences); });
    publishHooks(router, preferences);
}

// Publishing happens only on a crossing, tracked by m_hooksPublished. For example, going from the
// Cleanup home to a Cleanup review leaves inCleanup true both times, so nothing is republished.
// Going on to another section withdraws both hooks at order 100.
void CleanupSectionInstaller::publishHooks(Router& router, NavigationPreferences& preferences)
{
    const bool inCleanup = router.currentRoute().section() == Route::Section::cleanup;
    if (inCleanup == m_hooksPublished)
        return;
    m_hooksPublished = inCleanup;
    if (!inCleanup) {
        preferences.withdraw(cleanupSectionOrder);
        return;
    }
    CleanupViewModel* cleanup = m_viewModel.get();
    // The guard captures the raw view-model pointer, which the installer owns for as long as it
    // lives. The view model is told whether the current and target routes are in Cleanup. A
    // returned message turns into a confirmation prompt; no message lets the navigation through.
    preferences.publishLeaveGuard(
        cleanupSectionOrder, LeaveGuardPreference{LeaveGuardBox::make([cleanup](const Route& current, const Route& target) {
            const std::optional<QString> message =
                cleanup->evaluateLeave(current.section() == Route::Section::cleanup,
                                       target.section() == Route::Section::cleanup);
            return message ? LeaveDecision::confirm(*message) : LeaveDecision::allow();
        })});
    // The will-leave handler is published under the same order, so one withdraw removes both
    // hooks.
    preferences.publishFeatureWillLeave(
        cleanupSectionOrder,
        FeatureWillLeavePreference{FeatureWillLeaveBox::make([cleanup]() { return cleanup->onWillLeave(); })});
}

// Returns a fresh installer with no view model; install must run before viewModel() is non-null.
std::unique_ptr<CleanupSectionInstaller> makeCleanupSection()
{
    return std::make_unique<CleanupSectionInstaller>();
}
