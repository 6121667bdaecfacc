/*
 * Judges each battery reading against fixed bands. A missing reading gives not available, and the
 * overall verdict is the most severe of the three. For example, capacity 85, 1200 cycles and 45 °C
 * give warning, critical and warning, so the overall verdict is critical. worst() names the
 * reading behind the most severe verdict.
 */
#include "shared/model/BatteryHealthBands.h"

#include <algorithm>

using Verdict = BatteryReadingVerdict;

Verdict BatteryHealthBands::capacityVerdict(std::optional<std::int64_t> percent)
{
    if (!percent)
        return Verdict::notAvailable;
    // 79 is critical and 80 is already warning; 90 is still warning and 91 is good.
    if (*percent <= 79)
        return Verdict::critical;
    return *percent <= 90 ? Verdict::warning : Verdict::good;
}

Verdict BatteryHealthBands::cycleCountVerdict(std::optional<std::int64_t> cycles)
{
    if (!cycles)
        return Verdict::notAvailable;
    if (*cycles < 500)
        return Verdict::good;
    return *cycles < 1000 ? Verdict::warning : Verdict::critical;
}

Verdict BatteryHealthBands::temperatureVerdict(std::optional<std::int64_t> celsius)
{
    if (!celsius)
        return Verdict::notAvailable;
    if (*celsius < 40)
        return Verdict::good;
    // 50 °C is still a warning; 51 °C is critical.
    return *celsius <= 50 ? Verdict::warning : Verdict::critical;
}

BatteryHealthBands BatteryHealthBands::of(std::optional<std::int64_t> capacityPercent,
                                          std::optional<std::int64_t> cycleCount,
                                          std::optional<std::int64_t> temperatureCelsius)
{
    BatteryHealthBands bands;
    bands.capacity = capacityVerdict(capacityPercent);
    bands.cycleCount = cycleCountVerdict(cycleCount);
    bands.temperature = temperatureVerdict(temperatureCelsius);
    // The verdicts are declared in rising severity.
    bands.overall = std::max({bands.capacity, bands.cycleCount, bands.temperature});
    return bands;
}

std::pair<BatteryMetric, Verdict> BatteryHealthBands::worst() const
{
    std::pair<BatteryMetric, Verdict> worst{BatteryMetric::capacity, capacity};
    // Strict comparisons mean ties keep the earlier metric: a capacity warning and a temperature
    // warning report capacity.
    if (cycleCount > worst.second)
        worst = {BatteryMetric::cycleCount, cycleCount};
    if (temperature > worst.second)
        worst = {BatteryMetric::temperature, temperature};
    return worst;
}
