/*
 * Checks how single battery readings map to verdicts, and how BatteryHealthBands::of combines
 * three readings into an overall verdict and a worst reading. The first test walks each band edge
 * for capacity, cycle count and temperature. It feeds the same numbers to all three verdict
 * functions, so one row shows where each metric changes band. The second test fixes how the
 * overall verdict and the worst metric are chosen when readings are missing or tied.
 */
#include "shared/model/BatteryHealthBands.h"

#include <gtest/gtest.h>

#include <optional>

namespace {

using V = BatteryReadingVerdict;

// Each row sits on one side of a band edge. Capacity is critical up to 79, warning from 80 to 90
// and good from 91. Cycle count is good up to 499, warning from 500 to 999 and critical from 1000.
// Temperature is good up to 39, warning from 40 to 50 and critical from 51. An absent reading is
// notAvailable for every metric.
TEST(BatteryHealthBandsTest, EachReadingAtTheEdgesOfItsBands)
{
    const struct {
        std::optional<std::int64_t> value;
        V capacity;
        V cycles;
        V temperature;
    } cases[] = {
        {std::nullopt, V::notAvailable, V::notAvailable, V::notAvailable},
        {-5, V::critical, V::good, V::good},
        {39, V::critical, V::good, V::good},
        {40, V::critical, V::good, V::warning},
        {50, V::critical, V::good, V::warning},
        {51, V::critical, V::good, V::critical},
        {79, V::critical, V::good, V::critical},
        {80, V::warning, V::good, V::critical},
        {90, V::warning, V::good, V::critical},
        {91, V::good, V::good, V::critical},
        {499, V::good, V::good, V::critical},
        {500, V::good, V::warning, V::critical},
        {999, V::good, V::warning, V::critical},
        {1000, V::good, V::critical, V::critical},
    };
    for (const auto& c : cases) {
        // -1 only labels a failure message for the absent row; -5 is a real reading, so the two
        // rows stay apart in test output.
        const std::int64_t shown = c.value.value_or(-1);
        EXPECT_EQ(BatteryHealthBands::capacityVerdict(c.value), c.capacity) << shown;
        EXPECT_EQ(BatteryHealthBands::cycleCountVerdict(c.value), c.cycles) << shown;
        EXPECT_EQ(BatteryHealthBands::temperatureVerdict(c.value), c.temperature) << shown;
    }
}

// notAvailable ranks below good, so one present reading wins: the row with only 600 cycles gives
// warning. When readings tie, worst() keeps the earlier metric in the order capacity, cycle count,
// temperature. So 70, 1200 and 60, all critical, report capacity. With nothing present, capacity
// is reported as notAvailable.
TEST(BatteryHealthBandsTest, TheOverallIsTheWorstAndATieKeepsTheEarlierReading)
{
    const struct {
        std::optional<std::int64_t> capacity, cycles, celsius;
        V overall;
        BatteryMetric worst;
        V worstVerdict;
    } cases[] = {
        {std::nullopt, std::nullopt, std::nullopt, V::notAvailable, BatteryMetric::capacity, V::notAvailable},
        {std::nullopt, 600, std::nullopt, V::warning, BatteryMetric::cycleCount, V::warning},
        {95, 100, 30, V::good, BatteryMetric::capacity, V::good},
        {85, 700, 45, V::warning, BatteryMetric::capacity, V::warning},
        {95, 700, 45, V::warning, BatteryMetric::cycleCount, V::warning},
        {95, 100, 60, V::critical, BatteryMetric::temperature, V::critical},
        {70, 1200, 60, V::critical, BatteryMetric::capacity, V::critical},
    };
    for (const auto& c : cases) {
        const BatteryHealthBands bands = BatteryHealthBands::of(c.capacity, c.cycles, c.celsius);
        EXPECT_EQ(bands.overall, c.overall);
        EXPECT_EQ(bands.worst(), std::make_pair(c.worst, c.worstVerdict));
    }
}

} // namespace
