/*
 * Checks the ring presets: how progress is clamped, the floor on the spin period, the standard
 * theme and its three sized presets, and value equality of themes and styles. Each test calls the
 * static helpers or compares the returned structs directly.
 */
#include "design/GradientProgressRingPresets.h"

#include "design/DSColor.h"

#include <gtest/gtest.h>

#include <limits>

namespace {

TEST(RingProgress, ClampsAndTreatsAbsentAsFull)
{
    // Pairs of input and expected result: an absent progress counts as full (1), NaN gives 0, and
    // anything else is clamped into 0 to 1, so 1.2 gives 1 and -0.3 gives 0.
    const std::pair<std::optional<double>, double> cases[] = {
        {std::nullopt, 1}, {0.0, 0}, {1.2, 1}, {-0.3, 0}, {0.25, 0.25}, {1.0, 1},
        {std::numeric_limits<double>::quiet_NaN(), 0},
    };
    for (const auto& [input, expected] : cases)
        EXPECT_EQ(GradientProgressRingPresets::clampedProgress(input), expected);
    GradientProgressRingPresets presets;
    // The QVariant overload follows the same rules: an empty variant counts as full and -2 clamps
    // to 0.
    EXPECT_EQ(presets.clamp(QVariant()), 1);
    EXPECT_EQ(presets.clamp(QVariant(-2)), 0);
}

TEST(RingSpin, PeriodHasAFloor)
{
    EXPECT_EQ(GradientProgressRingPresets::spinPeriod(1), 1);
    // Periods below 0.1 become 0.1, so 0, -3 and 0.05 all give 0.1, while 1 and 1.2 pass
    // unchanged.
    EXPECT_EQ(GradientProgressRingPresets::spinPeriod(0), 0.1);
    EXPECT_EQ(GradientProgressRingPresets::spinPeriod(-3), 0.1);
    EXPECT_EQ(GradientProgressRingPresets::spinPeriod(0.05), 0.1);
    EXPECT_EQ(GradientProgressRingPresets::spinPeriod(1.2), 1.2);
}

TEST(RingPresets, StandardThemeAndThreeSizes)
{
    const GradientProgressRingTheme& theme = GradientProgressRingPresets::standard();
    EXPECT_EQ(theme.trackColor, DSColor::fromHex("#004D45"));
    ASSERT_EQ(theme.gradientStops.size(), 2);
    EXPECT_EQ(theme.gradientStops[0], qMakePair(0.0, DSColor::fromHex("#00F6FF")));
    EXPECT_EQ(theme.gradientStops[1], qMakePair(1.0, DSColor::fromHex("#00FFBC")));
    EXPECT_EQ(theme.glowColor, DSColor::fromHex("#00FFBC"));
    EXPECT_EQ(theme.glowOpacity, 0.55);
    EXPECT_EQ(theme.glowBlur, 2.5);

    const std::tuple<const GradientProgressRingPresets::Preset&, double, double> presets[] = {
        {GradientProgressRingPresets::ring100(), 100, 5},
        {GradientProgressRingPresets::ring156(), 156, 5},
        {GradientProgressRingPresets::ring235(), 235, 4},
    };
    for (const auto& [preset, size, lineWidth] : presets) {
        EXPECT_EQ(preset.style, (GradientProgressRingStyle{size, lineWidth, -90, Qt::RoundCap, Qt::RoundJoin}));
        EXPECT_EQ(preset.theme, theme);
    }
    // The same address on two calls shows that ring156 hands back one shared preset.
    EXPECT_EQ(&GradientProgressRingPresets::ring156(), &GradientProgressRingPresets::ring156());
}

TEST(RingValues, CompareByEveryField)
{
    GradientProgressRingTheme a = GradientProgressRingPresets::standard();
    GradientProgressRingTheme b = a;
    EXPECT_EQ(a, b);
    // Moving a single stop's position is enough to make the themes differ.
    b.gradientStops[1].first = 0.9;
    EXPECT_NE(a, b);
    GradientProgressRingStyle s{24, 3, -90, Qt::RoundCap, Qt::RoundJoin};
    GradientProgressRingStyle t = s;
    EXPECT_EQ(s, t);
    t.lineJoin = Qt::MiterJoin;
    EXPECT_NE(s, t);
}

} // namespace
