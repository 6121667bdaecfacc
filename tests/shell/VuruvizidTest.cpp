#include "app/Vuruvizid.h"
#include "performance/RAMOptimizingService.h"
#include "screens/dashboard/DashboardViewModel.h"
#include "screens/dashboard/pages/DashboardSectionInstaller.h"
#include "security/MalwareScannerService.h"
#include "app/context/AppContext.h"
#include "shell/navigation/DSMainWindowWrapper.h"
#include "shell/navigation/NavigationPreferences.h"

#include "support/fakes/ShellFakes.h"
#include "support/QtTestLoop.h"
#include "support/TemporaryHome.h"

#include <gtest/gtest.h>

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

TEST(VuruvizidMenuBar, IconFollowsTheOverallHealth)
{
    EXPECT_EQ(Vuruvizid::menuBarImageName(Vuruvizid::HealthStatus::good), QStringLiteral("menu_popover_dashboard_logo"));
    EXPECT_EQ(Vuruvizid::menuBarImageName(Vuruvizid::HealthStatus::warning),
              QStringLiteral("menu_popover_dashboard_logo_warning"));
    EXPECT_EQ(Vuruvizid::menuBarImageName(Vuruvizid::HealthStatus::critical),
              QStringLiteral("menu_popover_dashboard_logo_critical"));
}

} // namespace
