#pragma once

#include "shared/model/BatteryMetric.h"
#include "shared/model/BatteryReadingVerdict.h"

#include <cstdint>
#include <optional>
#include <utility>

// The one set of battery rules the dashboard's card and the Performance page
// judge a BatteryHealthReport's figures by. Bands: capacity up to 79 %
// critical, 80 to 90 warning, from 91 good; cycles below 500 good, 500 to 999
// warning, from 1000 critical; temperature below 40 °C good, 40 to 50
// warning, from 51 critical. Pure; any thread.
struct BatteryHealthBands {
    BatteryReadingVerdict capacity = BatteryReadingVerdict::notAvailable;
    BatteryReadingVerdict cycleCount = BatteryReadingVerdict::notAvailable;
    BatteryReadingVerdict temperature = BatteryReadingVerdict::notAvailable;
    // The most severe of the three; not available when all three are missing.
    BatteryReadingVerdict overall = BatteryReadingVerdict::notAvailable;

    static BatteryReadingVerdict capacityVerdict(std::optional<std::int64_t> percent);
    static BatteryReadingVerdict cycleCountVerdict(std::optional<std::int64_t> cycles);
    static BatteryReadingVerdict temperatureVerdict(std::optional<std::int64_t> celsius);

    // The verdicts of the three readings (absent ones are not available).
    static BatteryHealthBands of(std::optional<std::int64_t> capacityPercent, std::optional<std::int64_t> cycleCount,
                                 std::optional<std::int64_t> temperatureCelsius);

    // The worst reading and its verdict: capacity, then the cycle count only
    // when strictly more severe, then the temperature likewise.
    std::pair<BatteryMetric, BatteryReadingVerdict> worst() const;

    bool operator==(const BatteryHealthBands&) const = default;
};
