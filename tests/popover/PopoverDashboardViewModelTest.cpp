/*
 * Tests the popover's dashboard view model, its root MenuPopover, and the network and disk cards
 * against the fakes of PopoverMachine. The dashboard tests check how memory and CPU figures are
 * rounded and when their change signals fire. They also check that RAM purges cannot overlap and
 * that quitting reaches only listed processes. The root tests check what opening the main window
 * and the storage page's links do. They also check that process lists and network sampling run
 * only for the page on screen. The card tests feed a temporary /proc tree, raw byte counters and
 * fixed disk sizes.
 */
#include "PopoverFakes.h"

#include "platform/ProcNetworkInterfaceReader.h"
#include "popover/CleanupStorageService.h"
#include "popover/MenuPopover.h"
#include "popover/MenuPopoverDiskCardViewModel.h"
#include "popover/MenuPopoverFreeUpLook.h"
#include "popover/MenuPopoverNetworkCardViewModel.h"
#include "support/QtTestLoop.h"
#include "support/TemporaryHome.h"
#include "support/fakes/FixedDisk.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QSignalSpy>

#include <gtest/gtest.h>

namespace {

using namespace std::chrono_literals;

// Builds a reading where total is free + used and active equals used.
MemoryUsage usage(uint64_t free, uint64_t used, double pressure)
{
    MemoryUsage value;
    value.free = free;
    value.used = used;
    value.total = free + used;
    value.active = used;
    value.pressure = pressure;
    return value;
}

TEST(PopoverDashboardViewModelTest, StartsAtZero)
{
    PopoverMachine machine;
    machine.ram.reading = usage(25, 75, 0.5);
    MenuPopoverDashboardViewModel viewModel(machine.dependencies());
    // No update has run yet, so every figure is 0 even with a reading waiting.
    EXPECT_EQ(viewModel.memoryUsedPercent(), 0);
    EXPECT_EQ(viewModel.memoryFreePercent(), 0);
    EXPECT_EQ(viewModel.cpuUsagePercent(), 0);
    EXPECT_EQ(viewModel.cpuConsumers()->count(), 0);
    EXPECT_EQ(viewModel.globalStatus(), MenuPopoverHealthStatus::Good);
}

TEST(PopoverDashboardViewModelTest, MemoryFigures)
{
    struct Case {
        std::optional<MemoryUsage> reading;
        int pressure;
        int used;
        int free;
        int card;
    };
    // Pressure and percents round half up: 0.456 gives 46, 87.5 % used gives 88, and 12.5 % free
    // gives 13. The card figure is 45 where pressure reads 46, so the two are not rounded the same
    // way; 0.29 gives 29 for both.
    const Case cases[] = {
        {usage(25, 75, 0.456), 46, 75, 25, 45},
        {usage(125, 875, 0.29), 29, 88, 13, 29},
        {usage(0, 0, 0.0), 0, 0, 0, 0},          // total 0
        {std::nullopt, 0, 0, 0, 0},              // no reading
    };
    for (const Case& c : cases) {
        PopoverMachine machine;
        machine.ram.reading = c.reading;
        MenuPopoverDashboardViewModel viewModel(machine.dependencies());
        QSignalSpy changed(&viewModel, &MenuPopoverDashboardViewModel::memoryChanged);
        viewModel.updateMemoryStats();
        // The first update announces once even in the last two cases, where every figure stays 0.
        EXPECT_EQ(changed.count(), 1);
        EXPECT_EQ(viewModel.memoryPressurePercent(), c.pressure);
        EXPECT_EQ(viewModel.memoryUsedPercent(), c.used);
        EXPECT_EQ(viewModel.memoryFreePercent(), c.free);
        EXPECT_EQ(viewModel.memoryCardPercent(), c.card);
    }
}

// The pages' bindings follow memoryChanged and cpuChanged, so each goes out
// when a figure the pages show moved, not for every tick of the monitors.
TEST(PopoverDashboardViewModelTest, FiguresAnnounceOnlyAMove)
{
    PopoverMachine machine;
    auto dependencies = machine.dependencies();
    // A 10 ms interval makes the monitors tick often enough to take many readings in the 300 ms
    // below.
    dependencies.monitorInterval = 10ms;
    // A steady half-busy processor: each reading 10 ticks busy, 10 idle.
    for (uint32_t step = 1; step <= 400; ++step) {
        platform::CPUTicks ticks{};
        ticks.user = 10 * step;
        ticks.idle = 10 * step;
        // The 400 readings are queued ahead and last 4 s at one per 10 ms, well past the run.
        machine.host->queueTicks(ticks);
    }
    MenuPopoverDashboardViewModel viewModel(std::move(dependencies));
    QSignalSpy cpu(&viewModel, &MenuPopoverDashboardViewModel::cpuChanged);
    QSignalSpy memory(&viewModel, &MenuPopoverDashboardViewModel::memoryChanged);

    machine.ram.reading = usage(250, 750, 0.456);
    viewModel.updateMemoryStats();
    machine.ram.reading = usage(251, 749, 0.4561);   // other bytes, the same percents
    viewModel.updateMemoryStats();
    viewModel.updateMemoryStats();
    EXPECT_EQ(memory.count(), 1);
    // 0.466 rounds to 47, a move, so memoryChanged fires a second time.
    machine.ram.reading = usage(250, 750, 0.466);
    viewModel.updateMemoryStats();
    EXPECT_EQ(memory.count(), 2);
    EXPECT_EQ(viewModel.memoryPressurePercent(), 47);

    // Readings of each monitor, all of them 50 % (about thirty in 300 ms).
    EXPECT_TRUE(testsupport::waitUntil([&] { return viewModel.cpuUsagePercent() == 50 && viewModel.cpuUserPercent() == 50; }));
    testsupport::processEventsFor(300ms);
    EXPECT_LE(cpu.count(), 2) << "the usage and the split each moved once, from 0 to 50";
}

TEST(PopoverDashboardViewModelTest, TwoQuickPressesStartOnePurge)
{
    PopoverMachine machine;
    MenuPopoverDashboardViewModel viewModel(machine.dependencies());
    EXPECT_TRUE(viewModel.canOptimizeRAM());
    // The second press comes before the first purge has started, and must not start another.
    viewModel.freeUpMemory();
    viewModel.freeUpMemory();
    ASSERT_TRUE(testsupport::waitUntil([&] { return machine.ram.purgesStarted > 0; }));
    viewModel.freeUpMemory();
    testsupport::processEventsFor(50ms); // a second purge would start here
    // While the fake holds the purge, presses start nothing and the button stays disabled.
    EXPECT_EQ(machine.ram.purgesStarted, 1);
    EXPECT_FALSE(viewModel.canOptimizeRAM());

    // release lets the fake's purge end, after which presses are accepted again.
    machine.ram.release();
    ASSERT_TRUE(testsupport::waitUntil([&] { return viewModel.canOptimizeRAM(); }));
    viewModel.freeUpMemory();
    EXPECT_EQ(machine.ram.purgesStarted, 2);
    machine.ram.release();
    // Lets the second purge end before the view model and the fake are destroyed.
    testsupport::processEventsFor(20ms);
}

// The real optimiser over fake figures (it still maps and writes its block):
// the button reads "Free up", then "Freeing up ...", then "Memory freed up".
TEST(PopoverDashboardViewModelTest, FreeUpCyclesThroughItsTitles)
{
    PopoverMachine machine;
    platform::MemoryStatistics memory;
    // 16 GiB total, with 8 GiB free and 12 GiB available.
    memory.total = 16ull << 30;
    memory.free = 8ull << 30;
    memory.available = 12ull << 30;
    memory.active = 4ull << 30;
    machine.host->setMemory(memory);
    RAMOptimizingService::Options options;
    options.limits.upperBound = 32ull << 20;
    RAMOptimizingService ram(RAMOptimizingService::Readers{machine.host, machine.processes, std::make_shared<FakeAccounts>()},
                             options);
    auto dependencies = machine.dependencies();
    dependencies.ramOptimizingService = &ram;
    MenuPopoverDashboardViewModel viewModel(std::move(dependencies));

    QStringList titles;
    // Appends the button title at each change signal and skips repeats, so titles ends up as the
    // sequence of distinct titles.
    auto note = [&] {
        const QString title = MenuPopoverFreeUpLook::button(viewModel.isAllocatingPurgeableMemory(),
                                                            viewModel.canOptimizeRAM()).title;
        if (titles.isEmpty() || titles.last() != title)
            titles.append(title);
    };
    note();
    QObject::connect(&viewModel, &MenuPopoverDashboardViewModel::isAllocatingPurgeableMemoryChanged, note);
    QObject::connect(&viewModel, &MenuPopoverDashboardViewModel::canOptimizeRAMChanged, note);
    viewModel.freeUpMemory();
    // lastPurgeDate is set once the purge is done, after which the title settles.
    ASSERT_TRUE(testsupport::waitUntil([&] { return ram.lastPurgeDate().has_value(); }));
    EXPECT_TRUE(testsupport::waitUntil([&] { return titles.last() == QStringLiteral("Memory freed up"); }));
    EXPECT_EQ(titles, (QStringList{QStringLiteral("Free up"), QStringLiteral("Freeing up ..."),
                                   QStringLiteral("Memory freed up")}));
    // Within the hour a press starts nothing.
    viewModel.freeUpMemory();
    EXPECT_FALSE(ram.isAllocatingPurgeableMemory());
}

TEST(PopoverDashboardViewModelTest, AvailabilityIsLogged)
{
    PopoverMachine machine;
    MenuPopoverDashboardViewModel viewModel(machine.dependencies());
    // One refresh gives one signal.
    QSignalSpy changed(&viewModel, &MenuPopoverDashboardViewModel::enableRAMOptimizerChanged);
    viewModel.refreshRAMOptimizerAvailability();
    EXPECT_TRUE(viewModel.enableRAMOptimizer());
    EXPECT_EQ(changed.count(), 1);
}

TEST(PopoverDashboardViewModelTest, QuitThatIsRefusedLeavesTheList)
{
    PopoverMachine machine;
    MenuPopoverDashboardViewModel viewModel(machine.dependencies());
    // Not listed, and pid 1 is never signalled: both leave everything as it was.
    EXPECT_FALSE(viewModel.quitProcess(4242));
    EXPECT_FALSE(viewModel.quitProcess(1));
    EXPECT_FALSE(viewModel.quitMemoryProcess(1));
}

// Quit reaches only a process the page listed, as it was listed: an id the
// list does not hold (gone, or never shown) is left alone.
TEST(PopoverDashboardViewModelTest, QuitNeverReachesAProcessThatWasNotListed)
{
    QProcess child;
    child.start(QStringLiteral("sleep"), {QStringLiteral("30")});
    ASSERT_TRUE(child.waitForStarted());
    PopoverMachine machine;
    MenuPopoverDashboardViewModel viewModel(machine.dependencies());
    // The page has listed nothing, so both lists refuse the child's pid.
    EXPECT_FALSE(viewModel.quitProcess(int(child.processId())));
    EXPECT_FALSE(viewModel.quitMemoryProcess(int(child.processId())));
    // The child is still running 300 ms later, which shows that no signal reached it.
    EXPECT_FALSE(child.waitForFinished(300));
    EXPECT_EQ(child.state(), QProcess::Running);
    // Killed here so the child does not outlive the test.
    child.kill();
    child.waitForFinished();
}

// The footer's logo and the storage page's links bring the main window
// forward and close the popover; the links also hand over their page.
TEST(PopoverRootTest, LogoAndLinksBringTheMainWindowForward)
{
    PopoverMachine machine;
    int raised = 0;
    int dismissed = 0;
    std::vector<Routes::Cleanup::Route> pages;
    MenuPopover::Dependencies dependencies;
    dependencies.dashboard = machine.dependencies();
    dependencies.openMainWindow = [&] { ++raised; };
    dependencies.dismiss = [&] { ++dismissed; };
    dependencies.navigateToMainApp = [&](Routes::Cleanup::Route route) { pages.push_back(route); };
    // A storage service with no scanners, because the test needs the page, not a scan.
    dependencies.makeStorageService = [] {
        return std::make_shared<CleanupStorageService>(CleanupStorageService::Scanners{}, nullptr);
    };
    MenuPopover popover(std::move(dependencies));

    // openMainWindow both raises the window and dismisses the popover.
    popover.openMainWindow();
    EXPECT_EQ(raised, 1);
    EXPECT_EQ(dismissed, 1);

    popover.coordinator()->navigate(MenuPopoverNavigationType::go(MenuPopoverRoute::StorageDetails));
    ASSERT_NE(popover.storage(), nullptr);
    // Review hands its page to the main app and dismisses the popover. That work finishes later,
    // hence the wait.
    popover.storage()->review(QStringLiteral("duplicates"));
    ASSERT_TRUE(testsupport::waitUntil([&] { return dismissed == 2; }));
    ASSERT_EQ(pages.size(), 1u);
    EXPECT_EQ(pages[0], Routes::Cleanup::Route::detailOf(Routes::Cleanup::Detail::duplicates));
    // Back on the dashboard, the storage page and its service are gone.
    EXPECT_EQ(popover.coordinator()->currentRoute(), MenuPopoverRoute::Dashboard);
    EXPECT_EQ(popover.storage(), nullptr);
}

// Listing processes reads every process's files, so the popover lists them
// only for the page that shows them, and only while its window is on
// screen; the network card samples the same way. The CPU load, memory
// figures and the history keep running for the cards and the chart.
TEST(PopoverRootTest, ListsSampleOnlyForThePageOnScreen)
{
    // The network reader reads under an empty temporary home, so no real interface is sampled.
    testsupport::TemporaryHome home;
    PopoverMachine machine;
    platform::ProcessRecord record;
    record.pid = 4242;
    record.name = QStringLiteral("encoder");
    record.uid = 1000;
    record.startTime = 7;
    // There is one listed process, so a filled CPU list shows a count of 1.
    machine.processes->set(record);
    MenuPopover::Dependencies dependencies;
    dependencies.dashboard = machine.dependencies();
    dependencies.network = std::make_shared<platform::ProcNetworkInterfaceReader>(home.path());
    MenuPopover popover(std::move(dependencies));
    MenuPopoverDashboardViewModel& viewModel = *popover.dashboard();

    struct Case {
        const char* name;
        bool onScreen;
        MenuPopoverRoute::Value route;
        bool cpuList;
        bool memoryList;
        bool network;
    };
    // A list is wanted only for its page while the window is open. The CPU page wants the CPU
    // list, the memory page the memory list, and the dashboard network sampling; the storage page
    // wants none.
    const Case cases[] = {
        {"closed on the dashboard", false, MenuPopoverRoute::Dashboard, false, false, false},
        {"open on the dashboard", true, MenuPopoverRoute::Dashboard, false, false, true},
        {"open on the CPU page", true, MenuPopoverRoute::CpuDetails, true, false, false},
        {"closed on the CPU page", false, MenuPopoverRoute::CpuDetails, false, false, false},
        {"open on the memory page", true, MenuPopoverRoute::MemoryDetails, false, true, false},
        {"closed on the memory page", false, MenuPopoverRoute::MemoryDetails, false, false, false},
        {"open on the storage page", true, MenuPopoverRoute::StorageDetails, false, false, false},
    };
    for (const Case& testCase : cases) {
        SCOPED_TRACE(testCase.name);
        popover.setOnScreen(testCase.onScreen);
        // Each case starts from the dashboard and then goes to its page.
        popover.coordinator()->navigate(MenuPopoverNavigationType::reset());
        if (testCase.route != MenuPopoverRoute::Dashboard)
            popover.coordinator()->navigate(MenuPopoverNavigationType::go(testCase.route));
        EXPECT_EQ(viewModel.cpuConsumersWanted(), testCase.cpuList);
        EXPECT_EQ(viewModel.memoryConsumersWanted(), testCase.memoryList);
        EXPECT_EQ(popover.network()->isActive(), testCase.network);
    }

    // Closed: nothing lists the processes, however long it stays closed.
    popover.setOnScreen(false);
    popover.coordinator()->navigate(MenuPopoverNavigationType::reset());
    const int listingsWhileClosed = machine.processes->listings();
    // Twice the first-list window plus 100 ms, long enough for any listing timer to have fired.
    testsupport::processEventsFor(2 * CPUOptimizingService::kFirstListWindow + 100ms);
    EXPECT_EQ(machine.processes->listings(), listingsWhileClosed);
    EXPECT_EQ(viewModel.cpuConsumers()->count(), 0);

    // The CPU page on screen fills its list at once, and it goes with the page.
    popover.coordinator()->navigate(MenuPopoverNavigationType::go(MenuPopoverRoute::CpuDetails));
    popover.setOnScreen(true);
    ASSERT_TRUE(testsupport::waitUntil([&] { return viewModel.cpuConsumers()->count() == 1; }));
    popover.setOnScreen(false);
    // Closing empties the list at once, not at the next tick.
    EXPECT_EQ(viewModel.cpuConsumers()->count(), 0);
    const int listingsAfterClosing = machine.processes->listings();
    testsupport::processEventsFor(2 * CPUOptimizingService::kFirstListWindow + 100ms);
    EXPECT_EQ(machine.processes->listings(), listingsAfterClosing);
}

TEST(PopoverNetworkCardTest, ReadsTheDefaultRouteAndItsCounters)
{
    testsupport::TemporaryHome home;
    const QString proc = home.path() + QStringLiteral("/proc");
    QDir().mkpath(proc + QStringLiteral("/net"));
    auto write = [&](const QString& name, const QByteArray& text) {
        QFile file(proc + QStringLiteral("/net/") + name);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(text);
    };
    // wlan0 and eth0 are default routes with metrics 600 and 100, so eth0 wins. down0 has the
    // lowest metric, but its flags field differs and it is not chosen. The last eth0 row has
    // another destination and mask.
    write(QStringLiteral("route"),
          "Iface\tDestination\tGateway \tFlags\tRefCnt\tUse\tMetric\tMask\t\tMTU\tWindow\tIRTT\n"
          "wlan0\t00000000\t0101A8C0\t0003\t0\t0\t600\t00000000\t0\t0\t0\n"
          "eth0\t00000000\t0101A8C0\t0003\t0\t0\t100\t00000000\t0\t0\t0\n"
          "down0\t00000000\t0101A8C0\t0002\t0\t0\t1\t00000000\t0\t0\t0\n"
          "eth0\t0001A8C0\t00000000\t0001\t0\t0\t100\t00FFFFFF\t0\t0\t0\n");
    // The eth0 line has no space after the colon, so the parser must split on the colon itself. lo
    // is listed but not asked for.
    write(QStringLiteral("dev"),
          "Inter-|   Receive                                                |  Transmit\n"
          " face |bytes    packets errs drop fifo frame compressed multicast|bytes    packets errs drop fifo colls carrier compressed\n"
          "    lo: 999 1 0 0 0 0 0 0 999 1 0 0 0 0 0 0\n"
          "  eth0:1000 10 0 0 0 0 0 0 2000 20 0 0 0 0 0 0\n");
    const platform::ProcNetworkInterfaceReader reader(proc);
    EXPECT_EQ(reader.defaultRouteInterface(), QStringLiteral("eth0"));
    EXPECT_EQ(reader.readByteCounters(QStringLiteral("eth0")), (platform::NetworkByteCounters{1000, 2000}));
    EXPECT_FALSE(reader.readByteCounters(QStringLiteral("wlan1")).has_value());
    // A folder with no route file gives no default interface.
    EXPECT_FALSE(platform::ProcNetworkInterfaceReader(home.path() + QStringLiteral("/none")).defaultRouteInterface());
}

TEST(PopoverNetworkCardTest, RateInKilobitsASecond)
{
    using Counters = platform::NetworkByteCounters;
    // 5000 received plus 1500 sent is 6500 bytes, or 52,000 bits: 52 kbit/s over 1 s and 26 over 2
    // s. Counters that fall, as after a restart, or an interval of 0 s give no rate.
    EXPECT_EQ(MenuPopoverNetworkCardViewModel::rate(Counters{0, 0}, Counters{5000, 1500}, 1.0), 52);
    EXPECT_EQ(MenuPopoverNetworkCardViewModel::rate(Counters{0, 0}, Counters{5000, 1500}, 2.0), 26);
    EXPECT_FALSE(MenuPopoverNetworkCardViewModel::rate(Counters{10, 0}, Counters{5, 0}, 1.0)); // restarted
    EXPECT_FALSE(MenuPopoverNetworkCardViewModel::rate(Counters{0, 0}, Counters{5, 0}, 0.0));
}

TEST(PopoverDiskCardTest, RealFiguresAndAnEmptyBarForNoSize)
{
    auto fileSystem = std::make_shared<FixedDisk>();
    MenuPopoverDiskCardViewModel card(fileSystem);
    // 120 GB available, 136 GB used, 256 GB total; the used fraction is 136/256 = 0.53125.
    fileSystem->disk = DiskSpace{120'000'000'000ull, 136'000'000'000ull, 256'000'000'000ull};
    card.refresh();
    EXPECT_EQ(card.availableText(), QStringLiteral("120"));
    EXPECT_DOUBLE_EQ(card.usedFraction(), 0.53125);
    // A size of 0 gives an empty bar.
    fileSystem->disk = DiskSpace{0, 0, 0};
    card.refresh();
    EXPECT_EQ(card.usedFraction(), 0.0);
    // With no reading, the figure shows an ellipsis and the bar stays empty.
    fileSystem->disk.reset();
    card.refresh();
    EXPECT_EQ(card.availableText(), QStringLiteral("…"));
    EXPECT_EQ(card.usedFraction(), 0.0);
    // Whole gigabytes round half up: 0.499999999 GB gives 0 and 0.5 GB gives 1.
    EXPECT_EQ(MenuPopoverDiskCardViewModel::wholeGigabytes(499'999'999ull), 0);
    EXPECT_EQ(MenuPopoverDiskCardViewModel::wholeGigabytes(500'000'000ull), 1);
}

} // namespace
