// The pages of other sections that the dashboard shows over its own data: the
// result cards' destinations, the Performance pages over a view model made
// from the dashboard's result with every edit written back, the Security
// pages over the dashboard's own SecurityService and first security result,
// and the Cleanup reviews over the dashboard's findings.
#include "screens/dashboard/DashboardHostedData.h"
#include "screens/dashboard/DashboardViewModel.h"
#include "screens/dashboard/pages/DashboardPerformanceHost.h"
#include "screens/dashboard/pages/DashboardReviewPages.h"
#include "screens/dashboard/pages/DashboardSecurityHost.h"
#include "screens/dashboard/pages/DashboardView.h"

#include "engine/logging/DashboardLogger.h"
#include "engine/viewmodel/DashboardSharedViewModel.h"
#include "performance/BatteryHealthService.h"
#include "performance/CPUOptimizingService.h"
#include "performance/DiskHealthService.h"
#include "performance/FileSystemService.h"
#include "performance/PerformanceService.h"
#include "performance/RAMOptimizingService.h"
#include "performance/StartupManager.h"
#include "screens/security/SecurityDiagnosticsViewModel.h"
#include "screens/security/SecurityListPageViewModel.h"
#include "screens/security/SecurityViewModel.h"
#include "security/area/SecurityService.h"
#include "shared/permissions/FileAccessPermissionsService.h"
#include "shared/time/TimeProvider.h"
#include "shell/navigation/NavigationPreferences.h"
#include "shell/navigation/Router.h"
#include "notifications/InAppNotificationCenter.h"

#include "screens/review/DashboardReviewHost.h"
#include "screens/review/JunkReviewRoute.h"
#include "shell/pages/RoutedPage.h"

#include "BusyThreads.h"
#include "screens/performance/PerformanceTestSupport.h"
#include "support/fakes/FakeMalwareScanner.h"
#include "support/QtTestLoop.h"
#include "support/TemporaryHome.h"
#include "support/fakes/CompletedSteps.h"

#include <QCoreApplication>
#include <QEvent>
#include <QPointer>

#include <gtest/gtest.h>

#include <unistd.h>

#include <algorithm>

namespace {

using Destination = dashboardcards::ResultCardDestination;
using Dashboard = Routes::Dashboard;
using PerformanceDetail = Routes::Performance::Detail;
using SecurityDetail = Routes::Security::Detail;
using namespace performancetest;
using namespace std::chrono_literals;

// A completed cleanup step with empty cleanup data, used wherever a result from another area must
// be skipped.
StepResult cleanupResult()
{
    return {DashboardMainStep::cleanup, StepState::completed, ScanStepData::emptyData(DashboardMainStep::cleanup)};
}

// Each card destination is mapped through DashboardView::routeFor to its route. The SecurityHome
// case leaves the dashboard for the Security section itself.
TEST(DashboardCardDestinations, EachOpensItsRoute)
{
    const struct {
        Destination::Value destination;
        Route route;
    } cases[] = {
        {Destination::CleanupJunkFiles, Route::dashboard(Dashboard::cleanup(Routes::Cleanup::Detail::junkFiles))},
        {Destination::CleanupLargeAndOldFiles,
         Route::dashboard(Dashboard::cleanup(Routes::Cleanup::Detail::largeAndOldFiles))},
        {Destination::CleanupDuplicates, Route::dashboard(Dashboard::cleanup(Routes::Cleanup::Detail::duplicates))},
        {Destination::PerformanceCPUOptimizer, Route::dashboard(Dashboard::performance(PerformanceDetail::CPUOptimizer))},
        {Destination::PerformanceStartupManager,
         Route::dashboard(Dashboard::performance(PerformanceDetail::startupManager))},
        {Destination::SecurityThreats, Route::dashboard(Dashboard::security(SecurityDetail::threats))},
        {Destination::SecurityQuarantine, Route::dashboard(Dashboard::security(SecurityDetail::quarantine))},
        // A failed security scan is started again on the Security page.
        {Destination::SecurityHome, Route::security(Routes::Security::Route::home())},
    };
    for (const auto& c : cases) {
        const Route route = DashboardView::routeFor(c.destination);
        EXPECT_EQ(route, c.route) << qPrintable(route.description());
        // The cards' own words for the place agree with the route taken.
        EXPECT_EQ(route.description(), Destination::routeText(c.destination));
    }
}

// dashboardhosting::performanceData and securityData take, for their area, the first result whose
// step id matches. They yield its data only if that result carries the area's own kind of data.
TEST(DashboardHostedData, TheFirstResultOfTheAreaWithItsOwnData)
{
    PerformanceScanData first = scanData({process(11, "first")});
    PerformanceScanData second = scanData({process(12, "second")});
    // Marked as the performance step but holding cleanup data, so the first performance result has
    // no performance data.
    const StepResult wrongData{DashboardMainStep::performance, StepState::completed,
                               ScanStepData::emptyData(DashboardMainStep::cleanup)};
    const struct {
        const char* name;
        std::vector<StepResult> results;
        std::optional<PerformanceScanData> performance;
        std::optional<SecurityScanData> security;
    } cases[] = {
        {"nothing scanned", {}, std::nullopt, std::nullopt},
        {"another area only", {cleanupResult()}, std::nullopt, std::nullopt},
        {"one of each",
         {cleanupResult(), performanceResult(first), testsupport::completedSecurity(2, 1)},
         first,
         SecurityScanData{2, 1}},
        {"two of an area: the first counts",
         {performanceResult(first), testsupport::completedSecurity(3, 0), performanceResult(second), testsupport::completedSecurity(0, 4)},
         first,
         SecurityScanData{3, 0}},
        // A first result carrying the wrong data hides a later good one.
        {"first result with other data", {wrongData, performanceResult(second)}, std::nullopt, std::nullopt},
    };
    // Both lookups run over the same results. In the two-of-an-area case, the first performance
    // result (process 11) and the first security result (3, 0) win over the later ones.
    for (const auto& c : cases) {
        EXPECT_EQ(dashboardhosting::performanceData(c.results), c.performance) << c.name;
        EXPECT_EQ(dashboardhosting::securityData(c.results), c.security) << c.name;
    }
}

// The section over the application's real composition (real area services,
// a fake malware scanner), a router, and a navigate action that records
// every request and carries it out. The hosted performance view models run
// over fakes: a quit "signals" without touching a process.
class DashboardHosting : public testing::Test {
protected:
    testsupport::TemporaryHome home;
    std::shared_ptr<FakeMalwareScanner> scanner = std::make_shared<FakeMalwareScanner>();
    // The router starts on the dashboard's action page. Both open() and the navigate action move
    // it.
    Router router{Route::dashboard(Dashboard::action())};
    // Every route the navigate action was asked for, in order, so a test can check what a page
    // requested.
    std::vector<Route> navigations;
    NavigationPreferences preferences;
    InAppNotificationCenter notifications;
    std::unique_ptr<DashboardViewModel> dashboard;
    std::unique_ptr<DashboardView> section;
    // Supplies the RAM service given to the composition, the startup data, the outcome of quitting
    // a process, and make(), which builds view models for the performance host.
    Fixture performance;
    // Counts the calls of the factory installed in SetUp, so a test can tell a reused view model
    // from a new one.
    int performanceModelsMade = 0;

    void SetUp() override
    {
        const auto clock = std::make_shared<TimeProvider>();
        SharedServices context;
        context.timeProvider = clock;
        context.fileAccessPermissionsService =
            std::make_shared<FileAccessPermissionsService>(QStringLiteral("SecurityScopedBookmarkKey"));
        context.fileSystemService = std::make_shared<FileSystemService>(clock);
        // The composition and the hosted performance view models share the fixture's one RAM
        // service.
        context.ramOptimizingService = performance.ram;
        context.malwareScannerService = scanner;
        dashboard = std::make_unique<DashboardViewModel>(context);
        // Requests without a route are ignored. The rest are recorded and then carried out on the
        // router, so a page's own navigation changes the section's page. The confirm policy is
        // never looked at.
        NavigateAction navigate{[this](const NavigationType& type, const ConfirmPolicy&) {
            if (!type.route())
                return;
            navigations.push_back(*type.route());
            router.go(*type.route());
        }};
        section = std::make_unique<DashboardView>(dashboard.get(), &router, navigate, &preferences, &notifications);
        // Replaces the host's factory, so every hosted performance view model is built over the
        // fakes and counted.
        section->performanceHost()->setViewModelFactory([this](const PerformanceScanData& data) {
            ++performanceModelsMade;
            return performance.make(data);
        });
    }

    // The section goes before the dashboard view model it was given. Posted deferred deletions
    // then run, so objects handed to the event loop are destroyed before the next test starts.
    void TearDown() override
    {
        section.reset();
        dashboard.reset();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }

    // These accessors dereference the objects built in SetUp without a null check, so they are
    // valid only between SetUp and TearDown.
    DashboardSharedViewModel& shared() const { return *dashboard->sharedViewModel(); }
    DashboardPerformanceHost& performanceHost() const { return *section->performanceHost(); }
    DashboardSecurityHost& securityHost() const { return *section->securityHost(); }
    const std::vector<StepResult>& results() const { return shared().scanResults(); }

    // Moves the router directly rather than through the navigate action, so it leaves navigations
    // unchanged.
    void open(Dashboard subroute) { router.go(Route::dashboard(subroute)); }
};

// A card destination goes through the navigate action, which gives one recorded navigation. The
// section then shows its own Security wrapper page rather than a hosted page.
TEST_F(DashboardHosting, ACardDestinationNavigatesThroughTheWindow)
{
    section->openCardDestination(Destination::SecurityQuarantine);
    ASSERT_EQ(navigations.size(), 1u);
    EXPECT_EQ(navigations.back(), Route::dashboard(Dashboard::security(SecurityDetail::quarantine)));
    EXPECT_EQ(section->page(), DashboardView::Page::SecurityDetail);
    EXPECT_FALSE(section->isHostedPage()) << "the dashboard's own wrapper page, over the dashboard";
    EXPECT_EQ(section->pageFile().fileName(), "DashboardSecurityDetailPage.qml");

    // A performance destination picks the dashboard's performance wrapper page file.
    section->openCardDestination(Destination::PerformanceCPUOptimizer);
    EXPECT_EQ(section->pageFile().fileName(), "DashboardPerformanceDetailPage.qml");
}

TEST_F(DashboardHosting, APerformancePageWithoutAPerformanceResultShowsNothing)
{
    // Only a result from another area is stored, so opening a performance page must not call the
    // factory.
    shared().storeStepResult(cleanupResult());
    open(Dashboard::performance(PerformanceDetail::CPUOptimizer));
    EXPECT_EQ(performanceHost().viewModel(), nullptr);
    EXPECT_EQ(performanceModelsMade, 0);
}

TEST_F(DashboardHosting, APerformancePageStartsFromTheFirstPerformanceResult)
{
    shared().storeStepResult(performanceResult(scanData({process(11, "first")})));
    open(Dashboard::performance(PerformanceDetail::startupManager));
    // The view model is built from the stored result, which holds one heavy process (pid 11).
    ASSERT_NE(performanceHost().viewModel(), nullptr);
    EXPECT_EQ(performanceHost().page(), PerformanceSection::Page::StartupManager);
    EXPECT_EQ(performanceHost().viewModel()->heavyProcesses()->rowCount(), 1);

    // Another page, another view model; leaving the pages lets it go.
    open(Dashboard::performance(PerformanceDetail::CPUOptimizer));
    EXPECT_EQ(performanceHost().page(), PerformanceSection::Page::CpuOptimizer);
    // Two pages opened means two factory calls: a page change builds a new view model rather than
    // reusing the first one.
    EXPECT_EQ(performanceModelsMade, 2);
    const QPointer<PerformanceViewModel> shown = performanceHost().viewModel();
    open(Dashboard::action());
    // Leaving the performance pages clears the host's view model at once. The object itself goes
    // only when deferred deletions run.
    EXPECT_EQ(performanceHost().viewModel(), nullptr);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(shown.isNull());
}

// Every edit on a hosted page replaces the dashboard's performance result in
// place; a refused edit leaves it as it was.
TEST_F(DashboardHosting, EditsOnThePerformancePagesAreWrittenBackInPlace)
{
    using Outcome = platform::ProcessSignaller::Outcome;
    // Both a signalled process and one that changed meanwhile count as gone. A failed signal
    // leaves the report as it was.
    const struct {
        const char* name;
        Outcome signal;
        bool leaves;
    } cases[] = {
        {"signalled", Outcome::signalled, true},
        {"gone meanwhile", Outcome::processChanged, true},
        {"refused", Outcome::failed, false},
    };
    for (const auto& c : cases) {
        // Each case starts from an emptied flow, so the stored results are exactly the three
        // below, with performance in the middle.
        dashboard->reset();
        performance.signalOutcome = c.signal;
        shared().storeStepResult(cleanupResult());
        shared().storeStepResult(performanceResult(scanData({process(11, "first"), process(12, "second")})));
        shared().storeStepResult(testsupport::completedSecurity(0, 0));
        open(Dashboard::performance(PerformanceDetail::CPUOptimizer));
        PerformanceViewModel* model = performanceHost().viewModel();
        ASSERT_NE(model, nullptr) << c.name;

        // Quitting the first of two heavy processes writes back into the dashboard's result. With
        // signalled or processChanged, the count goes from 2 to 1; with failed, both processes
        // stay.
        model->quitProcessAt(0);
        ASSERT_EQ(results().size(), 3u) << c.name << ": the result is replaced, not added";
        EXPECT_EQ(results()[1].stepId, DashboardMainStep::performance) << c.name;
        // Index 1 is the performance result, between the cleanup and security results. Replacing
        // it in place keeps that position.
        const CPUReport& report = results()[1].data.performance()->CPUReport;
        EXPECT_EQ(report.heavyProcessCount, c.leaves ? 1 : 2) << c.name;
        EXPECT_EQ(report.heavyCPUProcesses.size(), c.leaves ? 1u : 2u) << c.name;
        EXPECT_EQ(performanceHost().viewModel(), model) << c.name << ": the page keeps its view model";
        // Leaving the page between cases drops its view model before the next reset.
        open(Dashboard::action());
    }
}

// The engine's performance step over this machine while this process keeps
// the processors busy: the dashboard's result holds this process among its
// heavy processes (unless the machine was too loaded to leave it a whole
// processor), and the CPU optimizer page that the dashboard hosts through
// the application's own factory lists every one of them.
TEST_F(DashboardHosting, TheHostedCPUPageListsTheHeavyProcessesOfARealScan)
{
    // A real PerformanceService over this machine, with a 100 ms CPU load window and 2 s of
    // heavy-process sampling. Only the RAM service and the startup data come from the fakes.
    const auto scanner = std::make_shared<PerformanceService>(
        PerformanceService::Collaborators{
            .diskHealthService = std::make_shared<DiskHealthService>(),
            .ramService = performance.ram,
            .cpuService = std::make_shared<CPUOptimizingService>(),
            .loadScanHistory = {},
            .batteryService = std::make_shared<BatteryHealthService>(),
            .startupManager = std::make_shared<StartupManager>(performance.startup, StartupDataAdapter::standard(),
                                                               DashboardLogger::startupManager()),
        },
        PerformanceService::Timing{.cpuLoadWindow = 100ms, .heavyProcessSampling = 2s});
    // The busy threads run for the whole scan, so this process carries CPU load while it is
    // sampled.
    BusyThreads busy;
    busy.start();
    // The scan is run to its end, and its result becomes the flow's only result, which is read
    // back at index 0.
    const auto outcome = testsupport::runTask(scanner->scan());
    busy.stop();
    shared().storeStepResult(outcome.result);

    // Matches this process by pid, with getpid() converted to int32_t to compare with the stored
    // pid.
    const auto thisProcess = [](const ProcessCPUInfo& process) { return process.pid == int32_t(getpid()); };
    const PerformanceScanData* data = results().at(0).data.performance();
    ASSERT_NE(data, nullptr);
    const std::vector<ProcessCPUInfo>& heavy = data->CPUReport.heavyCPUProcesses;
    // The membership check runs only when the busy threads clearly pushed this process over the
    // heavy-process threshold. Otherwise a loaded machine could leave it out.
    if (busy.madeThisProcessClearlyHeavy(PerformanceService::kHeavyProcessThreshold))
        EXPECT_TRUE(std::ranges::any_of(heavy, thisProcess))
            << heavy.size() << " heavy processes, this one not among them, though it kept "
            << busy.processorsKeptBusy() << " processors busy";

    // The counting factory is swapped for the standard one built from the dashboard's context, so
    // the page's list comes through the same path as in the application.
    performanceHost().setViewModelFactory(DashboardPerformanceHost::standardFactory(dashboard->context()));
    open(Dashboard::performance(PerformanceDetail::CPUOptimizer));
    ASSERT_NE(performanceHost().viewModel(), nullptr);
    // The page must list the heavy processes exactly as the stored report holds them, in the same
    // order.
    EXPECT_EQ(performanceHost().viewModel()->heavyProcesses()->processes(), heavy);
}

TEST_F(DashboardHosting, AFailedLaunchAtLoadChangeLeavesTheResultAlone)
{
    PerformanceScanData data = scanData();
    // A unit outside the user's folder: the startup service refuses it.
    data.startupItems = {agentEntry("/nonexistent/outside.service", false)};
    shared().storeStepResult(performanceResult(data));
    open(Dashboard::performance(PerformanceDetail::startupManager));
    ASSERT_NE(performanceHost().viewModel(), nullptr);

    // Turning launch at load on for the refused unit fails. The stored result must stay equal to
    // the original data, and no result may be added.
    performanceHost().viewModel()->setLaunchAtLoadAt(0, true);
    ASSERT_EQ(results().size(), 1u);
    EXPECT_EQ(*results()[0].data.performance(), data);
}

TEST_F(DashboardHosting, AChangeOfTheResultsFromElsewhereGivesThePageANewViewModel)
{
    shared().storeStepResult(performanceResult(scanData({process(11, "first")})));
    open(Dashboard::performance(PerformanceDetail::CPUOptimizer));
    ASSERT_EQ(performanceModelsMade, 1);
    // Storing a new performance result while the page shows runs the factory again. The new model
    // lists both processes, 11 and 13.
    shared().storeStepResult(performanceResult(scanData({process(11, "first"), process(13, "third")})));
    EXPECT_EQ(performanceModelsMade, 2);
    EXPECT_EQ(performanceHost().viewModel()->heavyProcesses()->rowCount(), 2);

    // A reset while the page shows: the new flow has no result, the page nothing.
    dashboard->reset();
    EXPECT_EQ(performanceHost().viewModel(), nullptr);
}

TEST_F(DashboardHosting, SecurityListPagesRunOnTheDashboardsOwnServiceAndFirstResult)
{
    // (Which of two results seeds the page is the table above: the flow keeps one per area.)
    shared().storeStepResult(cleanupResult());
    shared().storeStepResult(testsupport::completedSecurity(2, 1));
    // The service the security host reports as the dashboard's own. Each list page's view model
    // must hold this same instance.
    const std::shared_ptr<SecurityService> service = securityHost().dashboardSecurityService();
    ASSERT_TRUE(service) << "the application's composition gives the flow a SecurityService";

    // Threats and quarantine each get a security view model seeded with the stored result (2, 1),
    // a list page of the matching kind, and no diagnostics.
    for (const SecurityDetail detail : {SecurityDetail::threats, SecurityDetail::quarantine}) {
        open(Dashboard::security(detail));
        SecurityViewModel* model = securityHost().securityViewModel();
        ASSERT_NE(model, nullptr);
        EXPECT_EQ(model->securityService(), service);
        EXPECT_EQ(model->securityData(), (SecurityScanData{2, 1}));
        ASSERT_NE(securityHost().listPage(), nullptr);
        EXPECT_EQ(securityHost().listPage()->list(),
                  detail == SecurityDetail::threats ? SecurityListKind::threats : SecurityListKind::quarantine);
        // In the dashboard the back button always goes one step back.
        EXPECT_FALSE(securityHost().listPage()->shouldNavigateToHome());
        EXPECT_EQ(securityHost().diagnostics(), nullptr);
    }
}

TEST_F(DashboardHosting, WithoutASecurityResultTheSecurityPageStartsWithoutData)
{
    shared().storeStepResult(cleanupResult());
    open(Dashboard::security(SecurityDetail::threats));
    // Without a security result the page still gets a view model, only with no security data.
    ASSERT_NE(securityHost().securityViewModel(), nullptr);
    EXPECT_EQ(securityHost().securityViewModel()->securityData(), std::nullopt);
}

TEST_F(DashboardHosting, ViewQuarantinedFilesOpensTheDashboardsQuarantine)
{
    open(Dashboard::security(SecurityDetail::threats));
    const QPointer<SecurityViewModel> threatsModel = securityHost().securityViewModel();
    // Cleared so that only the request made by the list page itself is counted.
    navigations.clear();
    // The list page asks for the quarantine through the navigate action, which the fixture carries
    // out on the router.
    securityHost().listPage()->viewQuarantine();
    ASSERT_EQ(navigations.size(), 1u);
    EXPECT_EQ(navigations.back(), Route::dashboard(Dashboard::security(SecurityDetail::quarantine)));
    // A new page: its own security view model, seeded anew.
    EXPECT_EQ(securityHost().page(), DashboardSecurityHost::Page::Quarantine);
    EXPECT_NE(securityHost().securityViewModel(), threatsModel.data());
    // The threats page's view model is deleted only once deferred deletions run.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(threatsModel.isNull());
}

TEST_F(DashboardHosting, TheDiagnosticsPageKeepsItsViewModelWhileItShows)
{
    open(Dashboard::security(SecurityDetail::diagnostics));
    const QPointer<SecurityDiagnosticsViewModel> diagnostics = securityHost().diagnostics();
    ASSERT_FALSE(diagnostics.isNull());
    EXPECT_EQ(securityHost().listPage(), nullptr);
    // The flow publishes: the report on screen stays.
    shared().storeStepResult(testsupport::completedSecurity(1, 0));
    shared().updateStatus(ActionStatus::scanCompleted);
    // A newly published result and a completed status must leave the diagnostics view model
    // untouched.
    EXPECT_EQ(securityHost().diagnostics(), diagnostics.data());

    // Leaving the page drops the diagnostics view model, and showing the page again builds a
    // different one.
    open(Dashboard::action());
    EXPECT_EQ(securityHost().diagnostics(), nullptr);
    open(Dashboard::security(SecurityDetail::diagnostics));
    EXPECT_NE(securityHost().diagnostics(), diagnostics.data()) << "shown again: afresh";
}

TEST_F(DashboardHosting, ACleanupReviewShowsTheCleanupSectionsPageOverTheDashboardsFindings)
{
    using Detail = Routes::Cleanup::Detail;
    const struct {
        Detail detail;
        const char* pageFile;
        std::optional<JunkFilterButtonID> junkFilter; // a junk route, else the host itself
    } cases[] = {
        {Detail::junkFiles, "CleanupJunkDetailView.qml", JunkFilterButtonID::all()},
        {Detail::junkFilesTrash, "CleanupJunkDetailView.qml", JunkFilterButtonID::category(JunkFileCategory::trash)},
        {Detail::largeAndOldFiles, "LargeOldReviewPage.qml", std::nullopt},
        {Detail::duplicates, "DuplicatesReviewPage.qml", std::nullopt},
    };
    // For each review, the section shows the hosted cleanup page, and the routed page's component
    // is the section's page file.
    for (const auto& c : cases) {
        const QString name = Routes::describe(c.detail);
        open(Dashboard::cleanup(c.detail));
        EXPECT_EQ(section->page(), DashboardView::Page::CleanupDetail) << qPrintable(name);
        EXPECT_TRUE(section->isHostedPage()) << qPrintable(name);
        EXPECT_EQ(section->pageFile().fileName(), c.pageFile) << qPrintable(name);
        RoutedPage* page = section->reviewPage();
        EXPECT_EQ(page->component(), section->pageFile()) << qPrintable(name);

        DashboardReviewHost* host = section->reviewPages()->host();
        ASSERT_NE(host, nullptr) << qPrintable(name);
        // The host must read the dashboard's own shared view model, compared by address.
        EXPECT_EQ(&host->provider(), &shared()) << qPrintable(name) << ": the dashboard's findings";
        // Junk routes give the page a JunkReviewRoute over the host, carrying the route's initial
        // filter. The other reviews use the host itself as the page's view model.
        if (c.junkFilter) {
            const auto* route = qobject_cast<JunkReviewRoute*>(page->viewModel());
            ASSERT_NE(route, nullptr) << qPrintable(name);
            EXPECT_EQ(route->host(), host) << qPrintable(name);
            EXPECT_EQ(route->initialFilter(), *c.junkFilter) << qPrintable(name);
        } else {
            EXPECT_EQ(page->viewModel(), host) << qPrintable(name);
        }
    }
}

TEST_F(DashboardHosting, OneReviewToAnotherIsAnnouncedAsANewPage)
{
    int announced = 0;
    // pageChanged is counted from the first open. Junk files and then duplicates give two
    // announcements, although both are the same CleanupDetail page.
    QObject::connect(section.get(), &DashboardView::pageChanged, [&] { ++announced; });
    open(Dashboard::cleanup(Routes::Cleanup::Detail::junkFiles));
    open(Dashboard::cleanup(Routes::Cleanup::Detail::duplicates));
    EXPECT_EQ(section->pageFile().fileName(), "DuplicatesReviewPage.qml");
    EXPECT_EQ(announced, 2);
}

// A reset replaces the shared view model while a review page may still be on
// screen: the old host, and the shared view model it reads, stay until the
// next review is shown.
TEST_F(DashboardHosting, AResetGivesTheNextReviewANewHostAndKeepsTheOldOneUntilThen)
{
    open(Dashboard::cleanup(Routes::Cleanup::Detail::duplicates));
    const QPointer<DashboardReviewHost> first = section->reviewPages()->host();
    ASSERT_FALSE(first.isNull());
    // A weak handle to the shared view model taken before the reset, to see when it is released.
    const std::weak_ptr<DashboardSharedViewModel> firstShared = dashboard->sharedViewModelHandle();

    dashboard->reset();
    // Deferred deletions run at once, so anything the reset handed to the event loop is already
    // gone when the next checks run.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    ASSERT_FALSE(first.isNull()) << "a page still on screen may read it";
    EXPECT_FALSE(firstShared.expired());
    EXPECT_EQ(&first->provider(), firstShared.lock().get());

    // Another page comes between the reset and the next review. The second review's host reads the
    // new flow's shared view model, and only then are the first host and the old shared view model
    // released.
    open(Dashboard::action());
    open(Dashboard::cleanup(Routes::Cleanup::Detail::largeAndOldFiles));
    DashboardReviewHost* second = section->reviewPages()->host();
    ASSERT_NE(second, nullptr);
    EXPECT_EQ(&second->provider(), &shared()) << "the new flow's findings";
    EXPECT_TRUE(first.isNull());
    EXPECT_TRUE(firstShared.expired());
}

} // namespace
