#include "performance/RAMOptimizingService.h"
#include "popover/MenuPopoverDashboardViewModel.h"
#include "support/QtTestLoop.h"

#include <QProcess>

#include <gtest/gtest.h>

namespace {

using namespace std::chrono_literals;

bool listed(const MenuPopoverConsumerListModel& list, int32_t pid)
{
    return list.rowOf(pid) != nullptr;
}

// Over the machine's own monitors: a process the test starts shows in the
// CPU list, and Quit ends it and takes it off the list.
TEST(PopoverLiveTest, AChildAppearsAndGoesAfterQuit)
{
    QProcess child;
    child.start(QStringLiteral("sleep"), {QStringLiteral("120")});
    ASSERT_TRUE(child.waitForStarted());
    const auto pid = int32_t(child.processId());

    RAMOptimizingService ram;
    auto dependencies = MenuPopoverDashboardViewModel::Dependencies::system(&ram);
    dependencies.monitorInterval = 300ms;
    dependencies.memoryInterval = 300ms;
    MenuPopoverDashboardViewModel viewModel(std::move(dependencies));
    // As the CPU page does while it shows.
    viewModel.setCPUConsumersWanted(true);

    ASSERT_TRUE(testsupport::waitUntil([&] { return listed(*viewModel.cpuConsumers(), pid); }));
    ASSERT_TRUE(testsupport::waitUntil([&] { return viewModel.memoryUsedPercent() > 0; }));
    EXPECT_TRUE(viewModel.quitProcess(pid));
    EXPECT_FALSE(listed(*viewModel.cpuConsumers(), pid));
    ASSERT_TRUE(child.waitForFinished(testsupport::patienceMs()));
    EXPECT_EQ(child.exitStatus(), QProcess::CrashExit);
    // The next refreshes do not bring it back.
    testsupport::processEventsFor(1200ms);
    EXPECT_FALSE(listed(*viewModel.cpuConsumers(), pid));
    // A second Quit finds nothing to end.
    EXPECT_FALSE(viewModel.quitProcess(pid));
}

} // namespace
