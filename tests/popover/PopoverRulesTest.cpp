/*
 * Checks the popover's pure rules without drawing anything: percentage rounding, truncation and
 * clamping, the CPU system and user split, the health and thermal words with their colour roles,
 * the memory card's state table, and the consumer rows' figures and shares. Each test feeds
 * literal inputs to static functions or to a small look object and compares them against a table
 * of expected results, so no event loop, view or service is involved.
 */
#include "popover/MenuPopoverConsumerRowModel.h"
#include "popover/MenuPopoverDashboardViewModel.h"
#include "popover/MenuPopoverFreeUpLook.h"
#include "popover/MenuPopoverHealthStatus.h"
#include "popover/PopoverPercent.h"
#include "popover/PopoverTexts.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

TEST(PopoverPercentTest, RoundsHalvesAwayFromZero)
{
    struct Case {
        double fraction;
        int expected;
    };
    // 0.125 gives 12.5, which becomes 13, and -0.005 gives -0.5, which becomes -1, so halves go
    // away from zero on both sides; 0.9949 gives 99.49 and stays at 99.
    for (const Case& c : {Case{0.0, 0}, Case{0.125, 13}, Case{0.875, 88}, Case{0.456, 46}, Case{0.29, 29},
                          Case{0.005, 1}, Case{-0.005, -1}, Case{1.0, 100}, Case{0.9949, 99}})
        EXPECT_EQ(PopoverPercent::rounded(c.fraction), c.expected) << c.fraction;
}

TEST(PopoverPercentTest, SharesOfZeroAreZero)
{
    // roundedShare is the part's percentage of the whole, so 25 of 100 is 25 and 12.5 of 100 is
    // 12.5, which rounds to 13.
    EXPECT_EQ(PopoverPercent::roundedShare(25, 100), 25);
    EXPECT_EQ(PopoverPercent::roundedShare(12.5, 100), 13);
    EXPECT_EQ(PopoverPercent::roundedShare(87.5, 100), 88);
    // A zero whole gives a share of 0 instead of a division by zero, and 0 of 0 must not turn into
    // NaN either.
    EXPECT_EQ(PopoverPercent::roundedShare(5, 0), 0);
    EXPECT_EQ(PopoverPercent::share(5, 0), 0.0);
    EXPECT_FALSE(std::isnan(PopoverPercent::share(0, 0)));
    EXPECT_DOUBLE_EQ(PopoverPercent::share(50, 200), 25.0);
}

// The card's figure is cut toward zero as a person reads the decimal: the
// binary product of 0.29 × 100 is 28.999999999999996, which a plain cut
// shows as 28.
TEST(PopoverPercentTest, TruncationReadsTheDecimalFigure)
{
    struct Case {
        double fraction;
        int expected;
    };
    // 0.456 gives 45 here where rounded gives 46, 0.999 gives 99 rather than 100, and -0.29 gives
    // -29 because the cut goes toward zero.
    for (const Case& c : {Case{0.29, 29}, Case{0.57, 57}, Case{0.58, 58}, Case{0.456, 45}, Case{0.999, 99},
                          Case{0.0, 0}, Case{1.0, 100}, Case{0.07, 7}, Case{-0.29, -29}})
        EXPECT_EQ(PopoverPercent::truncated(c.fraction), c.expected) << c.fraction;
    // A plain cast of the binary product is expected to give 28, which proves the 0.29 case above
    // really takes the path this guards against.
    EXPECT_EQ(int(0.29 * 100), 28) << "the trap this guards against";
}

TEST(PopoverPercentTest, FillIsClamped)
{
    // clampedFill takes a percentage and returns a fraction in [0, 1], so 40 becomes 0.4,
    // out-of-range values stop at the ends, and NaN falls to an empty bar.
    EXPECT_DOUBLE_EQ(PopoverPercent::clampedFill(130), 1.0);
    EXPECT_DOUBLE_EQ(PopoverPercent::clampedFill(-5), 0.0);
    EXPECT_DOUBLE_EQ(PopoverPercent::clampedFill(40), 0.4);
    EXPECT_DOUBLE_EQ(PopoverPercent::clampedFill(NAN), 0.0);
}

TEST(PopoverCPUSplitTest, SharesOfTheTickInterval)
{
    struct Case {
        CPULoad load;
        int system;
        int user;
    };
    // In the first case the four tick counts sum to 100, so the first count gives user 30 and the
    // second gives system 10; in the second case each 1 out of a total of 8 is 12.5.
    const Case cases[] = {
        {CPULoad{30, 10, 60, 0, 4}, 10, 30},
        {CPULoad{1, 1, 6, 0, 1}, 13, 13},       // 12.5 goes away from zero
        {CPULoad{0, 0, 100, 0, 1}, 0, 0},
        {CPULoad{4294967295u, 4294967295u, 0, 0, 1}, 50, 50}, // summed in 64 bits
    };
    for (const Case& c : cases) {
        const auto [system, user] = MenuPopoverDashboardViewModel::systemAndUserPercent(c.load);
        EXPECT_EQ(system, c.system);
        EXPECT_EQ(user, c.user);
    }
}

TEST(PopoverHealthStatusTest, WordsAndColours)
{
    struct Case {
        MenuPopoverHealthStatus::Value status;
        const char* word;
        DSColor::Text role;
    };
    for (const Case& c : {Case{MenuPopoverHealthStatus::Good, "Good", DSColor::Text::Positive},
                          Case{MenuPopoverHealthStatus::Warning, "Warning", DSColor::Text::Warning},
                          Case{MenuPopoverHealthStatus::Critical, "Critical", DSColor::Text::Critical}}) {
        // One word serves as both the header word and the title for every status.
        EXPECT_EQ(MenuPopoverHealthStatus::headerWord(c.status), QString::fromLatin1(c.word));
        EXPECT_EQ(MenuPopoverHealthStatus::title(c.status), QString::fromLatin1(c.word));
        EXPECT_EQ(MenuPopoverHealthStatus::headerColorRole(c.status), c.role);
    }
    MenuPopoverHealthHeaderLook look;
    EXPECT_EQ(look.leadText(), QStringLiteral("My Computer Health:"));
}

TEST(PopoverTextsTest, MacNamesHaveTheirLinuxWording)
{
    EXPECT_EQ(PopoverTexts::healthLead(), QStringLiteral("My Computer Health:"));
    EXPECT_EQ(PopoverTexts::startupDiskTitle(), QStringLiteral("Startup Disk"));
}

TEST(PopoverThermalWordTest, Table)
{
    using platform::ThermalState;
    struct Case {
        ThermalState state;
        const char* word;
        DSColor::Text role;
    };
    for (const Case& c : {Case{ThermalState::nominal, "Good", DSColor::Text::Positive},
                          Case{ThermalState::fair, "Warning", DSColor::Text::Warning},
                          Case{ThermalState::serious, "Warning", DSColor::Text::Warning},
                          Case{ThermalState::critical, "Critical", DSColor::Text::Critical},
                          Case{ThermalState(42), "Unknown", DSColor::Text::Warning}}) {
        const auto word = MenuPopoverCPULook::thermalWord(c.state);
        EXPECT_EQ(word.word, QString::fromLatin1(c.word));
        EXPECT_EQ(word.colorRole, c.role);
    }
    EXPECT_EQ(MenuPopoverCPULook::loadText(0), QStringLiteral("Load: 0%"));
    EXPECT_EQ(MenuPopoverCPULook::loadText(100), QStringLiteral("Load: 100%"));
    EXPECT_EQ(MenuPopoverCPULook::systemUsageText(12), QStringLiteral("System Usage 12%"));
    EXPECT_EQ(MenuPopoverCPULook::userUsageText(30), QStringLiteral("User Usage 30%"));
}

TEST(PopoverMemoryCardTest, StateTable)
{
    struct Case {
        bool isOptimizing;
        bool canOptimizeRAM;
        const char* title;
        bool underlined;
        bool enabled;
        bool fakeHover;
        const char* status;
    };
    // While the card is optimizing, the title and the faked hover do not depend on canOptimizeRAM;
    // only an idle card that can still optimize shows an underlined, enabled link, and an idle
    // card that cannot reads as freed up with the status "Good".
    const Case cases[] = {
        {true, true, "Freeing up ...", false, false, true, ""},
        {true, false, "Freeing up ...", false, false, true, ""},
        {false, true, "Free up", true, true, false, ""},
        {false, false, "Memory freed up", false, false, false, "Good"},
    };
    for (const Case& c : cases) {
        MenuPopoverFreeUpLook look;
        look.setIsOptimizing(c.isOptimizing);
        look.setCanOptimizeRAM(c.canOptimizeRAM);
        EXPECT_EQ(look.title(), QString::fromLatin1(c.title));
        EXPECT_EQ(look.underlined(), c.underlined);
        EXPECT_EQ(look.enabled(), c.enabled);
        EXPECT_EQ(look.fakeHover(), c.fakeHover);
        EXPECT_EQ(look.statusTitle(), QString::fromLatin1(c.status));
    }
}

TEST(PopoverMemoryCardTest, FillClampsWhileTheFigureStays)
{
    // The fill is clamped for the bar, while percentage keeps the raw figure, so the text can read
    // 130 over a full bar.
    MenuPopoverFreeUpLook look;
    look.setPercentage(130);
    EXPECT_DOUBLE_EQ(look.fill(), 1.0);
    EXPECT_EQ(look.percentage(), 130);
    look.setPercentage(-5);
    EXPECT_DOUBLE_EQ(look.fill(), 0.0);
    EXPECT_EQ(look.percentage(), -5);
}

TEST(PopoverConsumerRowTest, FigureTextAndColour)
{
    struct Case {
        double percent;
        const char* text;
        DSColor::Text role;
    };
    // The figure always has two decimals and a space before "%"; only a share above 10 takes the
    // warning colour, so exactly 10.00 stays Text70 and 10.01 turns to Warning.
    for (const Case& c : {Case{12.34, "12.34 %", DSColor::Text::Warning}, Case{10.0, "10.00 %", DSColor::Text::Text70},
                          Case{10.01, "10.01 %", DSColor::Text::Warning}, Case{5.5, "5.50 %", DSColor::Text::Text70},
                          Case{0.0, "0.00 %", DSColor::Text::Text70}}) {
        EXPECT_EQ(MenuPopoverConsumerRowModel::percentText(c.percent), QString::fromLatin1(c.text));
        EXPECT_EQ(MenuPopoverConsumerRowModel::percentColorRole(c.percent), c.role);
    }
}

TEST(PopoverConsumerRowTest, MemorySharesWithReferenceFallbackAndZeroGuard)
{
    const std::vector<ProcessMemoryInfo> processes{{10, "big", "me", 400}, {11, "small", "me", 100}};
    // With a reading of 1000, the 400 and 100 resident figures become 40 % and 10 %.
    auto rows = MenuPopoverConsumerRowModel::memoryRows(processes, uint64_t(1000));
    ASSERT_EQ(rows.size(), 2u);
    EXPECT_DOUBLE_EQ(rows[0].percent, 40.0);
    EXPECT_DOUBLE_EQ(rows[1].percent, 10.0);

    // Without a memory reading the largest process is the reference.
    rows = MenuPopoverConsumerRowModel::memoryRows(processes, std::nullopt);
    EXPECT_DOUBLE_EQ(rows[0].percent, 100.0);
    EXPECT_DOUBLE_EQ(rows[1].percent, 25.0);

    // A zombie (no resident pages) as the largest, without a reading: 0 %, not "nan %".
    const std::vector<ProcessMemoryInfo> zombies{{12, "zombie", "me", 0}, {13, "other", "me", 0}};
    // Both processes have zero resident memory and there is no reading, so the reference is 0 and
    // the share must still print as a number.
    rows = MenuPopoverConsumerRowModel::memoryRows(zombies, std::nullopt);
    EXPECT_EQ(MenuPopoverConsumerRowModel::percentText(rows[0].percent), QStringLiteral("0.00 %"));
    // A reading of 0 takes the same zero guard as the missing reference above.
    rows = MenuPopoverConsumerRowModel::memoryRows(processes, uint64_t(0));
    EXPECT_EQ(MenuPopoverConsumerRowModel::percentText(rows[0].percent), QStringLiteral("0.00 %"));

    EXPECT_TRUE(MenuPopoverConsumerRowModel::memoryRows({}, uint64_t(1000)).empty());
}

TEST(PopoverConsumerRowTest, CPURowsKeepOrderWithoutLimit)
{
    std::vector<ProcessCPUInfo> processes;
    // Seven processes with CPU figures falling from 9 to 3, listed in pid order.
    for (int pid = 1; pid <= 7; ++pid)
        processes.push_back({pid, "p" + std::to_string(pid), "me", double(10 - pid)});
    const auto rows = MenuPopoverConsumerRowModel::cpuRows(processes);
    ASSERT_EQ(rows.size(), 7u);
    // The rows keep the input order and are not cut to a top few, and row 2 is pid 3 with 10 - 3 =
    // 7 %.
    EXPECT_EQ(rows[0].pid, 1);
    EXPECT_EQ(rows[6].name, QStringLiteral("p7"));
    EXPECT_DOUBLE_EQ(rows[2].percent, 7.0);
}

} // namespace
