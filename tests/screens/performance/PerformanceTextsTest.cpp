/*
 * Checks the strings, icon names, colours and card cases the performance view model derives from
 * scan data. The placeholders of a fresh model are checked first, then tables for SMART status,
 * CPU load and the RAM card's inputs, and startup counts. The RAM tests run real scans through the
 * fake scanner and wait for them to end, because the optimiser's figures are read during a scan,
 * not taken from seeded data. The last test checks that PerformanceTexts::text puts "computer"
 * where a text names the Mac.
 */
#include "PerformanceTestSupport.h"

#include "screens/performance/PerformanceTexts.h"
#include "support/QtTestLoop.h"

namespace {

using namespace performancetest;
using Case = PerformanceViewModel::RAMCardCase;

// Without scan data, every optional getter is empty, counts read 0, the percent text is empty, and
// icons use their "initial" variants.
TEST(PerformanceTextsTest, FreshViewModelWithoutScanData)
{
    Fixture fixture;
    const auto viewModel = fixture.make();
    EXPECT_EQ(viewModel->headerTitle(), "Keep Your Computer Running at Its Best");
    EXPECT_EQ(viewModel->headerSubtitle(),
              "Identify and resolve the core issues that cause slowdowns, from startup to shutdown");
    EXPECT_EQ(viewModel->scanButtonTitle(), "Start Scan");
    EXPECT_EQ(viewModel->diskHealthStatusText(), "...");
    EXPECT_EQ(viewModel->diskHealthStatusIconName(), "performance_disk_initial");
    EXPECT_EQ(viewModel->cpuIconName(), "performance_cpu_initial");
    EXPECT_EQ(viewModel->RAMOptimizerTitle(), "RAM Optimizer");
    EXPECT_FALSE(viewModel->cpuUsedTitle());
    EXPECT_FALSE(viewModel->cpuUsedTitleColor());
    EXPECT_FALSE(viewModel->cpuUsageLevelText());
    EXPECT_FALSE(viewModel->cpuUsageLevelColor());
    EXPECT_FALSE(viewModel->loginItems());
    EXPECT_FALSE(viewModel->launchAgents());
    EXPECT_FALSE(viewModel->newStartupEntriesCount());
    EXPECT_FALSE(viewModel->leaveGuardMessage());
    EXPECT_EQ(viewModel->cpuUsageLine(), "CPU Usage is ");
    EXPECT_EQ(viewModel->cpuUsagePercentText(), "");
    EXPECT_EQ(viewModel->loginItemsButtonTitle(), "Login Items (0)");
    EXPECT_EQ(viewModel->startupCountText(), "0 process(es)");
    EXPECT_EQ(viewModel->startupImageName(), "performance_startup_initial");
    EXPECT_EQ(viewModel->ramOptimizerImageName(), "performance_initial");
    EXPECT_EQ(viewModel->batteryCardContent(), BatteryHealthCardContent::placeholder());
}

// Seeded scan data alone flips the button and header to the finished state and yields the guard
// message that the section publishes.
TEST(PerformanceTextsTest, ViewModelBuiltWithScanData)
{
    Fixture fixture;
    const auto viewModel = fixture.make(scanData());
    EXPECT_EQ(viewModel->scanButtonTitle(), "Scan Again");
    EXPECT_EQ(viewModel->headerTitle(), "Everything’s ready. You can Optimize your computer now!");
    EXPECT_EQ(viewModel->headerSubtitle(), "Click the cards below to get further details");
    EXPECT_EQ(viewModel->leaveGuardMessage(),
              "Performance results are ready. Leaving Performance will discard them. Continue?");

    // A finished scan on a machine without a battery says so, unlike the
    // "..." of a scan still to come; the card has no back to turn over to.
    ASSERT_FALSE(scanData().batteryHealth);
    const BatteryHealthCardContent battery = viewModel->batteryCardContent();
    EXPECT_EQ(battery.batteryHealthStatusText, "Not Available");
    EXPECT_EQ(battery.batteryHealthStatusTextColor, DSColor::Text::Text80);
    EXPECT_EQ(battery.batteryHealthIconName, "performance_battery_initial");
    EXPECT_FALSE(battery.hasBack());
    EXPECT_FALSE(battery.details);
}

// The SMART verdict is matched regardless of case. Any string other than verified or failing is
// treated as unknown.
TEST(PerformanceTextsTest, DiskHealthBySmartStatus)
{
    struct Row {
        std::string smart;
        QString text, icon;
        bool hasBack, known;
    };
    const Row rows[] = {
        {"Verified", "Disk Health is Good", "performance_disk_healthy", false, true},
        {"verified", "Disk Health is Good", "performance_disk_healthy", false, true},
        // Only a failed self-assessment puts the data at risk.
        {"Failing", "Disk Health is Critical", "performance_disk_critical", true, true},
        {"FAILING", "Disk Health is Critical", "performance_disk_critical", true, true},
        // SMART unsupported (virtual and most USB disks) or no verdict read:
        // not available once a scan has finished, never critical, never "...".
        {"Not Supported", "Not Available", "performance_disk_initial", false, false},
        {"Unknown", "Not Available", "performance_disk_initial", false, false},
        {"", "Not Available", "performance_disk_initial", false, false},
        {"SMARTStatus__empty", "Not Available", "performance_disk_initial", false, false},
    };
    Fixture fixture;
    for (const Row& row : rows) {
        SCOPED_TRACE(row.smart);
        const auto viewModel = fixture.make(scanData({}, 0.5, row.smart));
        EXPECT_EQ(viewModel->diskHealthStatusText(), row.text);
        EXPECT_EQ(viewModel->diskHealthStatusIconName(), row.icon);
        EXPECT_EQ(viewModel->diskHealthIsScanned(), row.known);
        EXPECT_EQ(viewModel->diskHealthBackStatusTitle().has_value(), row.hasBack);
        EXPECT_EQ(viewModel->diskHealthBackStatusText().has_value(), row.hasBack);
        // Only a failing disk has back texts. The title's trailing space is part of the expected
        // string.
        if (row.hasBack) {
            EXPECT_EQ(*viewModel->diskHealthBackStatusTitle(),
                      "A serious issue has been detected and putting your data at risk! ");
            EXPECT_EQ(*viewModel->diskHealthBackStatusText(),
                      "To prevent data loss, you should back up your important files immediately and consider "
                      "having your computer serviced.");
        }
    }
}

TEST(PerformanceTextsTest, CpuTitlesLevelsAndColours)
{
    struct Row {
        int heavy;
        double used;
        QString title, level, icon;
        DSColor::Text titleColor, levelColor;
    };
    const Row rows[] = {
        {0, 0.0, "No High CPU Usage", "Low", "performance_cpu_healthy", DSColor::Text::Positive, DSColor::Text::Positive},
        {0, 0.3, "No High CPU Usage", "Low", "performance_cpu_healthy", DSColor::Text::Positive, DSColor::Text::Positive},
        {1, 0.31, "1 App with High CPU Usage", "Medium", "performance_cpu_warning", DSColor::Text::Warning,
         DSColor::Text::Warning},
        {2, 0.7, "2 Apps with High CPU Usage", "Medium", "performance_cpu_warning", DSColor::Text::Warning,
         DSColor::Text::Warning},
        {3, 0.71, "3 Apps with High CPU Usage", "High", "performance_cpu_warning", DSColor::Text::Warning,
         DSColor::Text::Critical},
    };
    Fixture fixture;
    for (const Row& row : rows) {
        std::vector<ProcessCPUInfo> heavy;
        for (int i = 0; i < row.heavy; ++i)
            heavy.push_back(process(100 + i, "busy"));
        const auto viewModel = fixture.make(scanData(heavy, row.used));
        EXPECT_EQ(viewModel->cpuUsedTitle(), row.title);
        EXPECT_EQ(viewModel->cpuUsageLevelText(), row.level);
        EXPECT_EQ(viewModel->cpuIconName(), row.icon);
        EXPECT_EQ(viewModel->cpuUsedTitleColor(), row.titleColor);
        EXPECT_EQ(viewModel->cpuUsageLevelColor(), row.levelColor);
        // The line is the fixed prefix plus the level text. With no data the level is empty, which
        // leaves just "CPU Usage is ".
        EXPECT_EQ(viewModel->cpuUsageLine(), "CPU Usage is " + row.level);
    }
    const auto percent = fixture.make(scanData({}, 0.4567));
    // The used fraction 0.4567 is shown as a percent with one decimal, "45.7%". usagePillText
    // already takes a percent: 12.34 becomes "12.3%" and 0.04 rounds to "0.0%".
    EXPECT_EQ(percent->cpuUsedPercentageFormatted(), "45.7%");
    EXPECT_EQ(HeavyProcessListModel::usagePillText(0.04), "High - 0.0%");
    EXPECT_EQ(HeavyProcessListModel::usagePillText(12.34), "High - 12.3%");
}

TEST(PerformanceTextsTest, RamCardCasesAndRing)
{
    struct Row {
        PerformanceViewModel::RAMCardInputs inputs;
        Case shown;
        double ring;
    };
    const uint64_t GiB = 1ull << 30;
    // Inputs are given by position. With no first value, the card shows Introduction. A fourth
    // value gives Freed with a full ring, whatever the second. When the second is true, the ring
    // here is the greater of the third over 100 and the fifth: 40 gives 0.4, and 40 with 1 gives
    // 1. The case is Ready when the ring is 0 or 1, and Introduction in between.
    const Row rows[] = {
        {{std::nullopt, std::nullopt, 0, std::nullopt, 0}, Case::Introduction, 0},
        {{std::nullopt, true, 0, std::nullopt, 0}, Case::Introduction, 0},
        {{GiB, true, 0, GiB / 2, 0}, Case::Freed, 1},
        {{GiB, false, 0, GiB / 2, 0}, Case::Freed, 1},
        {{GiB, false, 0, std::nullopt, 0}, Case::StatusOnly, 0},
        {{GiB, true, 0, std::nullopt, 0.5}, Case::Introduction, 0.5},
        {{GiB, true, 40, std::nullopt, 0}, Case::Introduction, 0.4},
        {{GiB, true, 100, std::nullopt, 0}, Case::Ready, 1},
        {{GiB, true, 40, std::nullopt, 1}, Case::Ready, 1},
        {{GiB, true, 0, std::nullopt, 0}, Case::Ready, 0},
        {{GiB, std::nullopt, 0, std::nullopt, 0}, Case::Ready, 0},
    };
    for (const Row& row : rows) {
        EXPECT_EQ(PerformanceViewModel::ramCardCaseFor(row.inputs), row.shown);
        EXPECT_DOUBLE_EQ(PerformanceViewModel::ramRingProgressFor(row.inputs), row.ring);
    }
    // Bytes are divided by 2^30 and shown with one decimal: 1.5 GiB gives "1.5", zero gives "0.0",
    // and large values keep all their digits.
    EXPECT_EQ(PerformanceViewModel::gigabytesText(GiB + GiB / 2), "1.5");
    EXPECT_EQ(PerformanceViewModel::gigabytesText(0), "0.0");
    EXPECT_EQ(PerformanceViewModel::gigabytesText(1000 * GiB), "1000.0");
}

TEST(PerformanceTextsTest, RamTitlesImagesAndColourFollowTheOptimiser)
{
    Fixture fixture;
    // The machine has 40 GiB, all free. The expected estimate of 4 GiB is a tenth of that here.
    fixture.ram->usage = memoryOfTotal(40ull << 30);
    fixture.scanner->scanResult = performanceResult(scanData());
    const auto viewModel = fixture.make();
    // Set after make() but before the scan, because the scan is what reads whether a purge is
    // allowed.
    fixture.ram->purgeAllowed = false;
    viewModel->scanButtonTapped();
    ASSERT_TRUE(testsupport::waitUntil([&] { return !viewModel->isScanning(); }));
    EXPECT_EQ(viewModel->enableRAMOptimizer(), false);
    EXPECT_EQ(viewModel->estimatedPurgeableMemory(), 4ull << 30);
    EXPECT_EQ(viewModel->RAMOptimizerTitle(), "Your memory is running efficiently");
    EXPECT_EQ(viewModel->ramOptimizerImageName(), "performance_ram_healthy");
    EXPECT_EQ(viewModel->ramOptimizerTitleColor(), DSColor::Text::Positive);
    EXPECT_EQ(viewModel->ramCardCase(), Case::StatusOnly);

    // The same memory with purging allowed turns the card Ready, and the amount text shows the 4
    // GiB estimate as "4.0".
    fixture.ram->purgeAllowed = true;
    viewModel->scanButtonTapped();
    ASSERT_TRUE(testsupport::waitUntil([&] { return !viewModel->isScanning(); }));
    EXPECT_EQ(viewModel->RAMOptimizerTitle(), "Can be freed right now");
    EXPECT_EQ(viewModel->ramOptimizerImageName(), "performance_ram_warning");
    EXPECT_EQ(viewModel->ramOptimizerTitleColor(), DSColor::Text::Text90);
    EXPECT_EQ(viewModel->ramCardCase(), Case::Ready);
    EXPECT_EQ(viewModel->ramAmountText(), "4.0");
}

TEST(PerformanceTextsTest, StartupCountsImagesAndColours)
{
    Fixture fixture;
    PerformanceScanData data = scanData();
    data.startupItems = {loginEntry("/a.desktop", true), loginEntry("/a.desktop", false),
                         loginEntry("/b.desktop", false), agentEntry("/u/x.service", true, true),
                         agentEntry("/u/y.service", false, false)};
    // Five entries: three login items (two share /a.desktop) and two agents, of which only
    // x.service is new and starts at load.
    const auto viewModel = fixture.make(data);
    // Both items of /a.desktop count: each is judged by the first entry of its path.
    EXPECT_EQ(viewModel->newStartupEntriesCount(), 3);
    EXPECT_EQ(viewModel->startupImageName(), "performance_startup_warning");
    EXPECT_EQ(viewModel->startupTitleColor(), DSColor::Text::Warning);
    EXPECT_EQ(viewModel->loginItemsButtonTitle(), "Login Items (3)");
    // Every login item, and only the launch agents that start at load.
    EXPECT_EQ(viewModel->startupCountText(), "4 process(es)");
    // The third row is /b.desktop, titled by its stem "b". The two /a.desktop entries still take a
    // row each.
    EXPECT_EQ(viewModel->loginItemRows()->rowCount(), 3);
    EXPECT_EQ(viewModel->loginItemRows()->data(viewModel->loginItemRows()->index(2), StartupItemListModel::TitleRole),
              "b");

    // A single old login entry leaves nothing new, so the image is healthy and the colour neutral.
    PerformanceScanData old = scanData();
    old.startupItems = {loginEntry("/a.desktop", false)};
    const auto nothingNew = fixture.make(old);
    EXPECT_EQ(nothingNew->newStartupEntriesCount(), 0);
    EXPECT_EQ(nothingNew->startupImageName(), "performance_startup_healthy");
    EXPECT_EQ(nothingNew->startupTitleColor(), DSColor::Text::Text90);
}

TEST(PerformanceTextsTest, MacTextsNameTheComputer)
{
    EXPECT_EQ(PerformanceTexts::text("Keep Your Mac Running at Its Best"), "Keep Your Computer Running at Its Best");
    EXPECT_EQ(PerformanceTexts::text("Manage applications that start with your Mac"),
              "Manage applications that start with your computer");
    // A text with no "Mac" in it comes back unchanged.
    EXPECT_EQ(PerformanceTexts::text("Start Scan"), "Start Scan");
}

} // namespace
