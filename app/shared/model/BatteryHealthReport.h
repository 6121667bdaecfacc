#pragma once

#include "shared/model/BatteryReadings.h"

#include <nlohmann/json_fwd.hpp>

#include <cstdint>
#include <string>

// Battery health as the screens show it.
struct BatteryHealthReport {
    // The health figure with a percent sign, e.g. "85.0%".
    std::string overallStatus;
    // The same figure truncated to a whole number.
    std::int64_t overallHealthPercent = 0;
    // Maximum against design capacity, at most 100.
    std::int64_t capacityPercent = 0;
    std::int64_t cycleCount = 0;
    std::int64_t temperatureCelsius = 0;

    // health = 100 − cycles ÷ design cycles × 100; capacity = maximum ÷ design
    // capacity × 100, capped at 100; temperature = tenths of a kelvin ÷ 10 −
    // 273.15, truncated. Readings without a usable design figure (0 or below)
    // give 100 for that figure, and every figure is clamped to the 64-bit range,
    // so no infinity or NaN ever reaches an integer.
    static BatteryHealthReport fromReadings(const BatteryReadings& readings);

    bool operator==(const BatteryHealthReport&) const = default;
};

// The shortest decimal text that reads back as exactly `value`, always with a
// digit after the point: 100.0, 85.0, 66.69999999999999.
std::string shortestDecimalText(double value);

void to_json(nlohmann::json& json, const BatteryHealthReport& report);
void from_json(const nlohmann::json& json, BatteryHealthReport& report);
