#include "engine/FakeAreaServices.h"
#include "shell/ShellHarness.h"

#include "engine/storage/DashboardStorageService.h"
#include "engine/viewmodel/DashboardSharedViewModel.h"
#include "screens/dashboard/DashboardViewModel.h"
#include "screens/dashboard/pages/DashboardView.h"
#include "shell/context/AppContext.h"
#include "shell/navigation/DSMainWindowWrapper.h"
#include "shell/notifications/InAppNotificationCenter.h"

#include <QDir>
#include <QImage>
#include <QQuickItem>
#include <QTest>

#include <gtest/gtest.h>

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
            shell.application->context().dashboardContext(),
            [this](const DashboardContext&, const std::shared_ptr<DashboardStorageService>& storage) {
                return std::make_unique<DashboardSharedViewModel>(storage, cleanup, performance, security, nullptr,
                                                                  nullptr, nullptr);
            });
        Vuruvizid& application = *shell.application;
        section = new DashboardView(dashboard.get(), &application.router(), application.navigation()->navigateAction(),
                                    &application.navigationPreferences(), &InAppNotificationCenter::defaultCenter(),
                                    &application);
        application.routePages().registerSection(
            Route::Section::dashboard,
            {QUrl(QStringLiteral("qrc:/qt/qml/Vuruvizid/Dashboard/DashboardPage.qml")), section});
    }

    DashboardSharedViewModel& flow() const { return *dashboard->sharedViewModel(); }

    QImage settledPicture(const QString& state)
    {
        testsupport::processEventsFor(std::chrono::milliseconds(1200));
        QImage picture = shell.window()->grabWindow();
        const QDir screens(qEnvironmentVariable("TEST_BINARY_DIR") + QStringLiteral("/screens"));
        QDir().mkpath(screens.path());
        EXPECT_TRUE(picture.save(screens.filePath(QStringLiteral("dashboard-") + state + QStringLiteral(".png"))));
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
        const QPointF centre = item->mapToScene(QPointF(item->width() / 2, item->height() / 2));
        QTest::mouseClick(shell.window(), Qt::LeftButton, Qt::NoModifier, centre.toPoint());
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
    ASSERT_TRUE(testsupport::waitUntil([&] { return introTitle() == QStringLiteral("Analyzing Cleanup 12%"); }))
        << introTitle().toStdString();
    settledPicture(QStringLiteral("scanning"));

    // The scan completes: the results page with "Fix All Now".
    cleanup->release();
    ASSERT_TRUE(testsupport::waitUntil([&] { return shell.item(QStringLiteral("fixFooterButton")) != nullptr; }));
    ASSERT_TRUE(testsupport::waitUntil([&] { return flow().scanStatus() == ActionStatus::scanCompleted; }));
    EXPECT_EQ(shell.item(QStringLiteral("fixFooterButton"))->property("title").toString(), QStringLiteral("Fix All Now"));
    settledPicture(QStringLiteral("results"));

    // "Fix All Now": the fixing header with its bar, held in the security area.
    click(QStringLiteral("fixFooterButton"));
    ASSERT_TRUE(testsupport::waitUntil([&] { return security->fixCalls == 1; }));
    ASSERT_TRUE(testsupport::waitUntil([&] { return shell.item(QStringLiteral("fixProgressBar"))->isVisible(); }));
    settledPicture(QStringLiteral("fixing"));

    security->release();
    ASSERT_TRUE(testsupport::waitUntil([&] { return flow().scanStatus() == ActionStatus::fixCompleted; }));
    ASSERT_TRUE(testsupport::waitUntil(
        [&] { return shell.item(QStringLiteral("fixFooterButton"))->property("title") == QStringLiteral("Scan Again"); }));
    settledPicture(QStringLiteral("fixed"));
    EXPECT_TRUE(shell.application->qmlWarnings().isEmpty()) << qPrintable(shell.application->qmlWarnings().join('\n'));
}

} // namespace
