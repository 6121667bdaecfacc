#include "BusyThreads.h"
#include "dashboard_cards/SmartScanHome.h"
#include "support/fakes/FakeAreaServices.h"
#include "support/window/ShellHarness.h"

#include "engine/storage/DashboardStorageService.h"
#include "engine/viewmodel/DashboardSharedViewModel.h"
#include "performance/PerformanceService.h"
#include "performance/RAMOptimizingService.h"
#include "screens/dashboard/DashboardHomeViewModel.h"
#include "screens/dashboard/DashboardViewModel.h"
#include "screens/dashboard/cards/FlipCardState.h"
#include "screens/dashboard/cards/ResultCardPresenter.h"
#include "screens/dashboard/cards/ResultCardsPresenter.h"
#include "screens/dashboard/pages/DashboardPerformanceHost.h"
#include "screens/dashboard/pages/DashboardSecurityHost.h"
#include "screens/dashboard/pages/DashboardTexts.h"
#include "screens/dashboard/pages/DashboardView.h"
#include "screens/security/SecurityListPageViewModel.h"
#include "screens/security/SecurityViewModel.h"
#include "shared/model/Date.h"
#include "shared/model/ScanStepData.h"
#include "shared/model/StepResult.h"
#include "app/context/AppContext.h"
#include "shell/navigation/DSMainWindowWrapper.h"
#include "notifications/InAppNotificationCenter.h"
#include "support/window/HiddenPainting.h"
#include "support/window/Pictures.h"

#include <QDir>
#include <QFile>
#include <QImage>
#include <QQmlProperty>
#include <QProcess>
#include <QQuickItem>
#include <QTest>

#include <gtest/gtest.h>

#include <unistd.h>

#include <algorithm>

namespace {

using Dashboard = Routes::Dashboard;

// The dashboard's pages in the real main window, drawn on a virtual X server
// with OpenGL, through a whole smart scan and fix over fake area services
// that wait where the test wants a picture. Each state is kept as
// screens/dashboard-<state>.png in the build folder, to be looked at.
class DashboardRender : public testing::Test {
protected:
    ShellHarness shell;
    std::shared_ptr<FakeCleanupService> cleanup = std::make_shared<FakeCleanupService>();
    std::shared_ptr<FakePerformanceService> performance = std::make_shared<FakePerformanceService>();
    std::shared_ptr<FakeSecurityService> security = std::make_shared<FakeSecurityService>();
    std::unique_ptr<DashboardViewModel> dashboard;
    DashboardView* section = nullptr;

    void SetUp() override
    {
        dashboard = std::make_unique<DashboardViewModel>(
            shell.application->context().sharedServices(),
            [this](const SharedServices&, const std::shared_ptr<DashboardStorageService>& storage) {
                // The result cards read the memory optimiser's figures.
                return std::make_unique<DashboardSharedViewModel>(storage, cleanup, performance, security, nullptr,
                                                                  nullptr, std::make_shared<RAMOptimizingService>());
            });
        Vuruvizid& application = *shell.application;
        section = new DashboardView(dashboard.get(), &application.router(), application.navigation()->navigateAction(),
                                    &application.navigationPreferences(), &InAppNotificationCenter::defaultCenter(),
                                    &application);
        application.routePages().registerSection(
            Route::Section::dashboard,
            {QUrl(QStringLiteral("qrc:/qt/qml/Vuruvizid/Dashboard/DashboardPage.qml")), section});
    }

    // The window goes before the dashboard it shows: a page left on screen
    // would otherwise read a view model that is gone.
    void TearDown() override { shell.application.reset(); }

    DashboardSharedViewModel& flow() const { return *dashboard->sharedViewModel(); }

    QImage settledPicture(const QString& state)
    {
        testsupport::processEventsFor(std::chrono::milliseconds(1200));
        QImage picture = testsupport::keepPicture(*shell.window(), QStringLiteral("dashboard-") + state);
        return picture;
    }

    QString text(const QString& name) const
    {
        QQuickItem* item = shell.item(name);
        return item ? item->property("text").toString() : QString();
    }

    void click(const QString& name)
    {
        QQuickItem* item = shell.waitForItem(name);
        ASSERT_TRUE(item) << name.toStdString();
        shell.click(item);
    }

    // What a real run over a home with junk and a busy processor reports:
    // junk found and then cleaned, two heavy processes and then memory freed,
    // two threats found and then quarantined. The empty data of the fakes'
    // own is what a failed step records, which no completed run shows.
    void seedRealisticResults()
    {
        constexpr std::uint64_t megabyte = 1'000'000;
        CleanupScanData found;
        found.usedBytes = 310'000 * megabyte;
        found.totalBytes = 500'000 * megabyte;
        found.junkBytes = 1'250 * megabyte;
        found.junkFilesCount = 342;
        found.largeAndOldBytes = 2'400 * megabyte;
        found.largeAndOldFilesCount = 6;
        found.duplicateBytes = 180 * megabyte;
        found.duplicateGroups = 4;
        found.reclaimableBytes = found.junkBytes + found.largeAndOldBytes + found.duplicateBytes;
        found.reclaimableItems = 352;
        cleanup->scanResult = StepResult{DashboardMainStep::cleanup, StepState::completed, found};
        CleanupScanData cleaned = found;
        cleaned.junkFilesCleaned = found.junkFilesCount;
        cleaned.cleanedBytesTotal = found.junkBytes;
        cleaned.cleanedTotalFiles = found.junkFilesCount;
        cleanup->fixResult = StepResult{DashboardMainStep::cleanup, StepState::completed, cleaned};

        PerformanceScanData busy;
        busy.diskHealth.SMARTStatus = "Verified";
        busy.CPUReport.used = 0.82;
        busy.CPUReport.idle = 0.18;
        busy.CPUReport.heavyProcessCount = 2;
        busy.ramLoad.total = 16'000 * megabyte;
        busy.ramLoad.used = 11'000 * megabyte;
        busy.ramLoad.reclaimable = 900 * megabyte;
        performance->scanResult = StepResult{DashboardMainStep::performance, StepState::completed, busy};
        PerformanceScanData optimized = busy;
        optimized.ramLoad.freed = 850 * megabyte;
        optimized.ramLoad.lastPurgeDate = Date::now();
        performance->fixResult = StepResult{DashboardMainStep::performance, StepState::completed, optimized};

        security->scanResult = StepResult{DashboardMainStep::security, StepState::completed, SecurityScanData{2, 0}};
        security->fixResult = StepResult{DashboardMainStep::security, StepState::completed, SecurityScanData{2, 2}};
    }

    dashboardcards::ResultCardsPresenter* cardsPresenter() const
    {
        QQuickItem* cards = shell.item(QStringLiteral("dashboardResultCards"));
        return cards ? qvariant_cast<dashboardcards::ResultCardsPresenter*>(cards->property("presenter")) : nullptr;
    }

    // No card claims what only a failed or empty step would show.
    void expectCardsOfARealRun(const char* state) const
    {
        dashboardcards::ResultCardsPresenter* presenter = cardsPresenter();
        ASSERT_TRUE(presenter) << state;
        for (dashboardcards::ResultCardPresenter* card :
             {presenter->cleanupCard(), presenter->performanceCard(), presenter->securityCard()}) {
            EXPECT_NE(card->statusText(), QStringLiteral("Not available")) << state << " " << card->area().toStdString();
            EXPECT_NE(card->statusText(), QStringLiteral("No Cleanup Data Available")) << state;
            EXPECT_NE(card->highlightedWord(), QStringLiteral("Well")) << state << " " << card->area().toStdString();
        }
    }

    QString introTitle() const
    {
        QQuickItem* intro = shell.item(QStringLiteral("dashboardIntro"));
        return intro ? intro->property("title").toString() : QString();
    }
};

TEST_F(DashboardRender, HomeScanResultsAndFixed)
{
    cleanup->progressValues = {0.37};
    cleanup->scanBehaviour = FakeBehaviour::holdUntilReleased;
    security->fixBehaviour = FakeBehaviour::holdUntilReleased;
    security->progressValues = {0.5};
    seedRealisticResults();
    ASSERT_TRUE(shell.show());

    // Home: the still ball, the question, the invitation and the button.
    ASSERT_TRUE(shell.waitForItem(QStringLiteral("dashboardCallToAction")));
    // The page is made asynchronously: its bindings follow its items.
    EXPECT_TRUE(testsupport::waitUntil(
        [&] { return introTitle() == QStringLiteral("Ready to take a closer look at your computer?"); }));
    EXPECT_EQ(shell.item(QStringLiteral("dashboardCallToAction"))->property("title").toString(),
              QStringLiteral("Check My Computer"));
    settledPicture(QStringLiteral("home"));

    // The button: the scan page, its ring, the moving title (the engine rounds
    // the combined progress, 0.37 ÷ 3, to hundredths).
    click(QStringLiteral("dashboardCallToAction"));
    ASSERT_TRUE(testsupport::waitUntil([&] { return shell.item(QStringLiteral("dashboardScanRing")) != nullptr; }));
    EXPECT_TRUE(testsupport::waitUntil(
        [&] { return shell.item(QStringLiteral("dashboardScanRing"))->property("spinning").toBool(); }))
        << "the ring turns";
    ASSERT_TRUE(testsupport::waitUntil([&] { return introTitle() == QStringLiteral("Analyzing Cleanup 12%"); }))
        << introTitle().toStdString();
    settledPicture(QStringLiteral("scanning"));

    // The scan completes: the results page with "Fix All Now".
    cleanup->release();
    ASSERT_TRUE(testsupport::waitUntil([&] { return shell.item(QStringLiteral("fixFooterButton")) != nullptr; }));
    ASSERT_TRUE(testsupport::waitUntil([&] { return flow().scanStatus() == ActionStatus::scanCompleted; }));
    EXPECT_EQ(shell.item(QStringLiteral("fixFooterButton"))->property("title").toString(), QStringLiteral("Fix All Now"));
    settledPicture(QStringLiteral("results-over-fakes"));
    expectCardsOfARealRun("results");
    // Header, cards and button all fit in the window.
    QQuickItem* fixButton = shell.item(QStringLiteral("fixFooterButton"));
    const QRectF fixButtonInScene = fixButton->mapRectToScene(QRectF(0, 0, fixButton->width(), fixButton->height()));
    EXPECT_LE(fixButtonInScene.bottom(), shell.window()->height()) << fixButtonInScene.bottom();

    // "Fix All Now": the fixing header with its bar, held in the security area.
    click(QStringLiteral("fixFooterButton"));
    ASSERT_TRUE(testsupport::waitUntil([&] { return security->fixCalls == 1; }));
    ASSERT_TRUE(testsupport::waitUntil([&] { return shell.item(QStringLiteral("fixProgressBar"))->isVisible(); }));
    settledPicture(QStringLiteral("fixing"));
    expectCardsOfARealRun("fixing");

    security->release();
    ASSERT_TRUE(testsupport::waitUntil([&] { return flow().scanStatus() == ActionStatus::fixCompleted; }));
    ASSERT_TRUE(testsupport::waitUntil(
        [&] { return shell.item(QStringLiteral("fixFooterButton"))->property("title") == QStringLiteral("Scan Again"); }));
    settledPicture(QStringLiteral("fixed"));
    expectCardsOfARealRun("fixed");
    ASSERT_TRUE(cardsPresenter());
    EXPECT_EQ(cardsPresenter()->performanceCard()->statusText(), QStringLiteral("Your Computer Is Running Smoothly"));
    EXPECT_EQ(cardsPresenter()->cleanupCard()->statDescription(), QStringLiteral("Reclaimed"));
    EXPECT_TRUE(shell.application->qmlWarnings().isEmpty()) << qPrintable(shell.application->qmlWarnings().join('\n'));
}

// Every effect of the first page (the window, the sidebar, the home page)
// carries a shader compiled with the application: an effect that writes its
// shader at run time loads a shader compiler, several megabytes of it. Nor
// does the first page load the controls module, a few megabytes more, which
// only its alert (made when asked for) uses, nor Qt Multimedia, which only the
// scan page's clip needs.
TEST_F(DashboardRender, TheFirstPageLoadsNoShaderCompilerNorControls)
{
    ASSERT_TRUE(shell.show());
    ASSERT_TRUE(shell.waitForItem(QStringLiteral("dashboardCallToAction")));
    settledPicture(QStringLiteral("home-first"));
    QFile maps(QStringLiteral("/proc/self/maps"));
    ASSERT_TRUE(maps.open(QIODevice::ReadOnly));
    const QByteArray mapped = maps.readAll();
    EXPECT_FALSE(mapped.contains("libQt6ShaderTools")) << "a shader is compiled at run time";
    EXPECT_FALSE(mapped.contains("qtgraphicaleffects")) << "the compatibility effects are loaded";
    EXPECT_FALSE(mapped.contains("libQt6QuickTemplates2")) << "the controls module is loaded";
    EXPECT_FALSE(mapped.contains("libQt6Multimedia")) << "the video player is loaded before the clip plays";
}

// The ball's shadow and the button's glow are worked out where they are
// drawn: no picture of their shapes, no layer, so the first page creates no
// render target (and no pipelines) for them.
TEST_F(DashboardRender, TheFirstPagesShadowsTakeNoPictureOfTheirShapes)
{
    ASSERT_TRUE(shell.show());
    ASSERT_TRUE(shell.waitForItem(QStringLiteral("dashboardCallToAction")));
    for (const char* name : {"circleShadow", "actionButtonGlow"}) {
        SCOPED_TRACE(name);
        QQuickItem* effect = shell.item(QString::fromLatin1(name));
        ASSERT_TRUE(effect);
        QList<QQuickItem*> items = effect->findChildren<QQuickItem*>();
        items.prepend(effect);
        for (QQuickItem* item : items) {
            EXPECT_STRNE(item->metaObject()->className(), "QQuickShaderEffectSource");
            EXPECT_FALSE(QQmlProperty::read(item, QStringLiteral("layer.enabled")).toBool())
                << item->metaObject()->className();
        }
    }
}

// Qt Quick paints a hidden painted item all the same and keeps its picture,
// and a texture of it: the first page holds none (the scan page's ring, hidden
// on the home page, painted three of them).
TEST_F(DashboardRender, TheFirstPagePaintsNothingItHides)
{
    ASSERT_TRUE(shell.show());
    ASSERT_TRUE(shell.waitForItem(QStringLiteral("dashboardCallToAction")));
    testsupport::processEventsFor(std::chrono::milliseconds(1200));
    testsupport::expectNothingPaintedHidden(shell.window()->contentItem(), QStringLiteral("home-first"));
}

// The home page's access alert and its waiting overlay are made only once
// something asks for them; made late, each still shows, takes its buttons and
// goes away again. (Pictures: dashboard-access-alert, dashboard-waiting-for-access.)
TEST_F(DashboardRender, TheAccessAlertAndTheWaitingOverlayAreMadeWhenAskedForAndStillWork)
{
    ASSERT_TRUE(shell.show());
    ASSERT_TRUE(shell.waitForItem(QStringLiteral("dashboardCallToAction")));
    DashboardHomeViewModel* home = section->homeViewModel();
    ASSERT_TRUE(home);
    const auto made = [&](const char* loader) {
        QQuickItem* item = shell.item(QString::fromLatin1(loader));
        return item && item->property("item").value<QObject*>() != nullptr;
    };
    const auto shown = [&](const char* name) {
        QQuickItem* item = shell.item(QString::fromLatin1(name));
        return item && item->isVisible();
    };
    ASSERT_TRUE(shell.item(QStringLiteral("accessAlertLoader")));
    ASSERT_TRUE(shell.item(QStringLiteral("waitingForAccessLoader")));
    EXPECT_FALSE(made("accessAlertLoader")) << "the first page makes no alert";
    EXPECT_FALSE(made("waitingForAccessLoader")) << "the first page makes no overlay";

    home->setAccessAlertPresented(true);
    ASSERT_TRUE(testsupport::waitUntil([&] { return shown("alertTitle"); }));
    EXPECT_EQ(text(QStringLiteral("alertTitle")), DashboardTexts::accessAlertTitle());
    EXPECT_EQ(text(QStringLiteral("alertMessage")), DashboardTexts::accessAlertMessage());
    settledPicture(QStringLiteral("access-alert"));
    click(QStringLiteral("alertSecondaryButton"));
    ASSERT_TRUE(testsupport::waitUntil([&] { return !home->isAccessAlertPresented(); }));
    EXPECT_TRUE(testsupport::waitUntil([&] { return !shown("alertTitle"); }));

    home->setViewState(DashboardHomeViewModel::ViewState::WaitingForFullDiskAccess);
    ASSERT_TRUE(testsupport::waitUntil([&] { return shown("waitingForAccessOverlay"); }));
    settledPicture(QStringLiteral("waiting-for-access"));
    QMetaObject::invokeMethod(shell.item(QStringLiteral("waitingForAccessOverlay")), "cancelRequested");
    EXPECT_EQ(home->viewState(), DashboardHomeViewModel::ViewState::Initial);
    EXPECT_TRUE(testsupport::waitUntil([&] { return !shown("waitingForAccessOverlay"); }));

    // Asked for again, the alert comes back.
    home->setAccessAlertPresented(true);
    EXPECT_TRUE(testsupport::waitUntil([&] { return shown("alertTitle"); }));
    EXPECT_TRUE(shell.application->qmlWarnings().isEmpty()) << qPrintable(shell.application->qmlWarnings().join('\n'));
}

// The results page after a real smart scan of a generated home, with the
// application's own services and the build tree's scanning engine, and the
// Performance and Security pages the dashboard opens from its cards, each
// over the dashboard's own result. This process, keeping processors busy
// while the performance area samples, and an autostart entry of the home give
// the hosted Performance pages something to list; a machine too loaded to
// leave this process a whole processor rightly lists it not.
class DashboardRealScanRender : public testing::Test {
protected:
    ShellHarness shell;
    std::unique_ptr<DashboardViewModel> dashboard;
    DashboardView* section = nullptr;
    BusyThreads busy;

    void SetUp() override
    {
        smartscanhome::fill(shell.home);
        shell.home.writeFile(QStringLiteral(".config/autostart/notes-sync.desktop"),
                             "[Desktop Entry]\nType=Application\nName=Notes Sync\nExec=/usr/bin/true\n");
        dashboard = std::make_unique<DashboardViewModel>(smartscanhome::context());
        Vuruvizid& application = *shell.application;
        section = new DashboardView(dashboard.get(), &application.router(), application.navigation()->navigateAction(),
                                    &application.navigationPreferences(), &InAppNotificationCenter::defaultCenter(),
                                    &application);
        application.routePages().registerSection(
            Route::Section::dashboard,
            {QUrl(QStringLiteral("qrc:/qt/qml/Vuruvizid/Dashboard/DashboardPage.qml")), section});
    }

    void TearDown() override
    {
        busy.stop();
        smartscanhome::unsetSystemRoot();
    }

    DashboardSharedViewModel& flow() const { return *dashboard->sharedViewModel(); }

    void keep(const QString& state)
    {
        // Software rendering on a busy machine draws few frames of the cards' turns.
        testsupport::processEventsFor(std::chrono::milliseconds(2500));
        testsupport::keepPicture(*shell.window(), QStringLiteral("dashboard-") + state);
    }

    dashboardcards::FlipCardState* flipState(const QString& card) const
    {
        QQuickItem* item = shell.item(card);
        return item ? qvariant_cast<dashboardcards::FlipCardState*>(item->property("flipState")) : nullptr;
    }

    void go(Routes::Dashboard subroute) { shell.application->router().go(Route::dashboard(subroute)); }
};

TEST_F(DashboardRealScanRender, ResultCardsAndTheHostedPages)
{
    using Detail = Routes::Security::Detail;
    ASSERT_TRUE(shell.show());
    ASSERT_TRUE(shell.waitForItem(QStringLiteral("dashboardCallToAction")));

    // The reminder's way in: straight to the scan page, which hands over to
    // the results page once the scan has completed.
    section->onSmartScanNotification();
    // Busy while the performance area runs, and only then.
    const DashboardStepId performanceScan{DashboardOperationType::scan, DashboardMainStep::performance};
    ASSERT_TRUE(testsupport::waitUntil([&] { return flow().currentStepId() == performanceScan; }));
    busy.start();
    ASSERT_TRUE(testsupport::waitUntil([&] { return flow().currentStepId() != performanceScan; }));
    busy.stop();
    ASSERT_TRUE(testsupport::waitUntil(
        [&] { return flow().scanStatus() != ActionStatus::idle && flow().scanStatus() != ActionStatus::scanning; }))
        << DashboardSharedViewModel::statusName(flow().scanStatus()).toStdString();
    ASSERT_EQ(flow().scanStatus(), ActionStatus::scanCompleted);
    ASSERT_TRUE(testsupport::waitUntil([&] { return section->page() == DashboardView::Page::Action; }));
    QQuickItem* cards = shell.waitForItem(QStringLiteral("dashboardResultCards"));
    ASSERT_TRUE(cards);
    auto* presenter = qvariant_cast<dashboardcards::ResultCardsPresenter*>(cards->property("presenter"));
    ASSERT_TRUE(presenter);
    EXPECT_EQ(presenter->sharedViewModel(), &flow());
    EXPECT_EQ(presenter->securityCard()->statusText(), "Quarantine Needed");
    EXPECT_FALSE(presenter->securityCard()->hideActionButton());
    keep(QStringLiteral("results"));

    flipState(QStringLiteral("cleanupResultCard"))->click();
    flipState(QStringLiteral("performanceResultCard"))->click();
    keep(QStringLiteral("results-back"));

    // The performance card's rows open the dashboard's own CPU optimizer and
    // startup manager pages over the dashboard's performance result.
    section->openCardDestination(dashboardcards::ResultCardDestination::PerformanceCPUOptimizer);
    ASSERT_TRUE(shell.waitForItem(QStringLiteral("cpuOptimizerPage")));
    ASSERT_TRUE(section->performanceHost()->viewModel());
    const std::vector<ProcessCPUInfo>& listed = section->performanceHost()->viewModel()->heavyProcesses()->processes();
    if (busy.madeThisProcessClearlyHeavy(PerformanceService::kHeavyProcessThreshold))
        EXPECT_TRUE(std::ranges::any_of(listed, [](const ProcessCPUInfo& process) { return process.pid == getpid(); }))
            << listed.size() << " processes listed, this one not among them, though it kept "
            << busy.processorsKeptBusy() << " processors busy";
    if (!listed.empty())
        ASSERT_TRUE(shell.waitForItem(QStringLiteral("quitButton"))) << "the page draws the rows";
    keep(QStringLiteral("performance-cpu"));
    go(Routes::Dashboard::action());
    section->openCardDestination(dashboardcards::ResultCardDestination::PerformanceStartupManager);
    ASSERT_TRUE(shell.waitForItem(QStringLiteral("startupManagerPage")));
    keep(QStringLiteral("performance-startup"));
    go(Routes::Dashboard::action());

    // The security card's button: the threats found, on the dashboard's own service.
    ASSERT_TRUE(shell.waitForItem(QStringLiteral("securityResultCard")));
    flipState(QStringLiteral("securityResultCard"))->pressButton();
    ASSERT_TRUE(testsupport::waitUntil([&] { return section->securityHost()->listPage() != nullptr; }));
    ASSERT_EQ(shell.application->router().currentRoute(), Route::dashboard(Routes::Dashboard::security(Detail::threats)));
    SecurityViewModel* security = section->securityHost()->securityViewModel();
    ASSERT_TRUE(testsupport::waitUntil([&] { return !security->allThreats().threats.empty(); }));
    ASSERT_TRUE(shell.waitForItem(QStringLiteral("pageTitle")));
    keep(QStringLiteral("security-threats"));

    // Quarantined there, it shows in the dashboard's quarantine.
    const QUuid threat = security->allThreats().threats.front().id;
    security->quarantineThreats({threat});
    ASSERT_TRUE(testsupport::waitUntil([&] { return !security->quarantinedThreats().threats.empty(); }));
    section->securityHost()->listPage()->viewQuarantine();
    // The window navigates after its leave guard has answered.
    ASSERT_TRUE(testsupport::waitUntil(
        [&] { return section->securityHost()->page() == DashboardSecurityHost::Page::Quarantine; }));
    ASSERT_TRUE(testsupport::waitUntil(
        [&] { return section->securityHost()->listPage() && section->securityHost()->listPage()->listedCount() == 1; }));
    keep(QStringLiteral("security-quarantine"));

    go(Routes::Dashboard::security(Detail::diagnostics));
    ASSERT_TRUE(section->securityHost()->diagnostics());
    keep(QStringLiteral("security-diagnostics"));

    // Back on the results page the security card has followed the quarantine.
    go(Routes::Dashboard::action());
    ASSERT_TRUE(shell.waitForItem(QStringLiteral("dashboardResultCards")));
    keep(QStringLiteral("results-after-quarantine"));
    EXPECT_TRUE(shell.application->qmlWarnings().isEmpty()) << qPrintable(shell.application->qmlWarnings().join('\n'));
}

} // namespace
