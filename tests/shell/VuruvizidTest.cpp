#include "app/Vuruvizid.h"
#include "performance/RAMOptimizingService.h"
#include "screens/dashboard/DashboardViewModel.h"
#include "screens/dashboard/pages/DashboardSectionInstaller.h"
#include "security/MalwareScannerService.h"
#include "app/context/AppContext.h"
#include "shell/navigation/DSMainWindowWrapper.h"
#include "shell/navigation/NavigationPreferences.h"
#include "shell/terms/TermsGateModel.h"
#include "shared/storage/UserDefaults.h"

#include "support/DeepSettingsValue.h"
#include "support/fakes/ShellFakes.h"
#include "support/QtTestLoop.h"
#include "support/TemporaryHome.h"

#include <gtest/gtest.h>

#include <QFile>

namespace {

class VuruvizidTest : public testing::Test {
protected:
    testsupport::TemporaryHome home;
    std::unique_ptr<Vuruvizid> application = std::make_unique<Vuruvizid>(
        AppConfiguration::builtIn(), std::make_shared<FakeNotificationCenter>());
};

TEST_F(VuruvizidTest, PopoverPagesGoStraightToTheRouterPastTheGuard)
{
    int evaluations = 0;
    application->navigationPreferences().publishLeaveGuard(
        0, LeaveGuardPreference{LeaveGuardBox::make([&](const Route&, const Route&) {
            ++evaluations;
            return LeaveDecision::confirm(QStringLiteral("Stop the scan?"));
        })});
    application->navigateFromPopover(3);
    ASSERT_TRUE(testsupport::waitUntil([&] { return application->router().path().size() == 2; }));
    EXPECT_EQ(application->router().path().back(), Route::security(Routes::Security::Route::home()));
    EXPECT_EQ(evaluations, 0);
    EXPECT_FALSE(application->navigation()->showConfirmDialog());
}

TEST_F(VuruvizidTest, TheWindowsDashboardIsOneCompositionOverTheApplicationsSharedServices)
{
    auto section = makeDashboardSection();
    DashboardSectionInstaller* installed = section.get();
    application->install(std::move(section));
    DashboardViewModel& dashboard = *installed->viewModel();
    const AppContext& context = application->context();
    EXPECT_EQ(&dashboard.sharedViewModel()->ramOptimizingService(),
              static_cast<RAMOptimizingServiceType*>(context.ramOptimizingService()));
    EXPECT_EQ(dashboard.context().malwareScannerService, context.malwareScannerService());
    EXPECT_EQ(dashboard.context().fileSystemService, context.fileSystemService());
    EXPECT_TRUE(dashboard.context().analyticsManager) << "the window's dashboard sends its analytics events";
}

// Both settings the start reads hold a value nested far deeper than
// QDataStream's reader can follow (it overflowed the stack at every start):
// the application starts and takes neither as set (the terms gate shows, the
// theme is the default and saved in its place), and the user's other
// settings and the unreadable acceptance stay as they were.
TEST(VuruvizidStart, SettingsTooDeepToReadCountAsNotSetAndTheOthersStay)
{
    testsupport::TemporaryHome home;
    // Both within the file's size bound, each far too deep for the stack.
    const QByteArray deep = testsupport::deeplyNestedSettingsValue(110'000);
    const QByteArray kept = "; mine\n[General]\nMaximumMemoryPurgeBytes=1048576\nfutureKey=\"a, b\"\n";
    const QString file = home.writeFile(QStringLiteral(".config/Vuruvizid/Vuruvizid.conf"),
                                        kept + "userTheme=" + deep + "\nterms.acceptedVersion=" + deep + "\n");

    const auto application =
        std::make_unique<Vuruvizid>(AppConfiguration::builtIn(), std::make_shared<FakeNotificationCenter>());

    EXPECT_TRUE(application->terms()->isPresented());
    EXPECT_EQ(UserDefaults::standard().string(QStringLiteral("userTheme")), QStringLiteral("dark"));
    QFile settings(file);
    ASSERT_TRUE(settings.open(QIODevice::ReadOnly));
    // Settings the start saves of its own come after the user's.
    const QByteArray now = settings.readAll();
    EXPECT_TRUE(now.startsWith(kept + "userTheme=dark\nterms.acceptedVersion=" + deep + "\n"))
        << now.left(200).toStdString() << " … " << now.right(300).toStdString();
}

TEST(VuruvizidMenuBar, IconFollowsTheOverallHealth)
{
    EXPECT_EQ(Vuruvizid::menuBarImageName(Vuruvizid::HealthStatus::good), QStringLiteral("menu_popover_dashboard_logo"));
    EXPECT_EQ(Vuruvizid::menuBarImageName(Vuruvizid::HealthStatus::warning),
              QStringLiteral("menu_popover_dashboard_logo_warning"));
    EXPECT_EQ(Vuruvizid::menuBarImageName(Vuruvizid::HealthStatus::critical),
              QStringLiteral("menu_popover_dashboard_logo_critical"));
}

} // namespace
