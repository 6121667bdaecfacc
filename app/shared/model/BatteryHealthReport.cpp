/*
 * Turns raw battery readings into a health report and converts it to and from JSON. Health falls
 * in proportion to cycles used out of the design count. Capacity is the maximum capacity as a
 * share of the design capacity, capped at 100. The temperature reading is divided by ten and
 * 273.15 is subtracted. Every derived double is truncated and clamped into the int64 range.
 */
#include "shared/model/BatteryHealthReport.h"

#include "shared/model/JsonCoding.h"

#include <charconv>
#include <cmath>
#include <limits>

namespace {

// Truncates toward zero into the signed 64-bit range; NaN gives `fallback`.
std::int64_t truncatedClamped(double value, std::int64_t fallback)
{
    if (std::isnan(value))
        return fallback;
    // 2^63 is exact in a double; anything at or beyond it does not fit.
    constexpr double limit = 9223372036854775808.0;
    // Converting a double at or beyond 2^63 to int64 is undefined behavior, so those values are
    // clamped before the cast.
    if (value >= limit)
        return std::numeric_limits<std::int64_t>::max();
    if (value < -limit)
        return std::numeric_limits<std::int64_t>::min();
    // Truncation goes toward zero: 29.95 gives 29 and -0.5 gives 0.
    return static_cast<std::int64_t>(std::trunc(value));
}

double healthPercent(const BatteryReadings& readings)
{
    // A battery that reports no design cycle count has nothing to be worn against.
    if (readings.designCycleCount <= 0)
        return 100.0;
    // With 250 cycles out of a design count of 1000 this is 100 - 25 = 75.0. Cycles beyond the
    // design count give a negative value.
    return 100.0 - (static_cast<double>(readings.cycleCount) / static_cast<double>(readings.designCycleCount)) * 100.0;
}

std::int64_t cappedCapacityPercent(const BatteryReadings& readings)
{
    if (readings.designCapacity <= 0)
        return 100;
    const double ratio =
        (static_cast<double>(readings.rawMaxCapacity) / static_cast<double>(readings.designCapacity)) * 100.0;
    // A maximum capacity of 4500 against a design capacity of 5000 gives 90; anything at or above
    // 100 % is reported as 100.
    return ratio < 100.0 ? truncatedClamped(ratio, 100) : 100;
}

} // namespace

std::string shortestDecimalText(double value)
{
    if (std::isnan(value))
        return "nan";
    if (std::isinf(value))
        return value < 0 ? "-inf" : "inf";
    char buffer[64];
    const double magnitude = std::fabs(value);
    // Plain notation in the usual range, exponent notation for the extremes.
    const bool scientific = magnitude != 0.0 && (magnitude >= 1e16 || magnitude < 1e-4);
    const auto format = scientific ? std::chars_format::scientific : std::chars_format::fixed;
    // to_chars without a precision writes the shortest text that reads back as the same double:
    // 75.0 gives "75", which then becomes "75.0".
    const auto end = std::to_chars(buffer, buffer + sizeof buffer, value, format).ptr;
    std::string text(buffer, end);
    if (!scientific && text.find('.') == std::string::npos)
        text += ".0";
    return text;
}

BatteryHealthReport BatteryHealthReport::fromReadings(const BatteryReadings& readings)
{
    const double health = healthPercent(readings);
    BatteryHealthReport report;
    // With 75.0 the status reads "75.0%".
    report.overallStatus = shortestDecimalText(health) + "%";
    report.overallHealthPercent = truncatedClamped(health, 100);
    report.capacityPercent = cappedCapacityPercent(readings);
    report.cycleCount = readings.cycleCount;
    // A reading of 3031 gives 303.1 - 273.15 = 29.95, stored as 29; a NaN result would store 0.
    report.temperatureCelsius = truncatedClamped(static_cast<double>(readings.temperature) / 10.0 - 273.15, 0);
    return report;
}

void to_json(nlohmann::json& json, const BatteryHealthReport& report)
{
    json = nlohmann::json{{"overallStatus", report.overallStatus},
                          {"overallHealthPercent", report.overallHealthPercent},
                          {"capacityPercent", report.capacityPercent},
                          {"cycleCount", report.cycleCount},
                          {"temperatureCelsius", report.temperatureCelsius}};
}

void from_json(const nlohmann::json& json, BatteryHealthReport& report)
{
    using jsoncoding::required;
    jsoncoding::expectObject(json);
    // Fields are read into a local report, and the target is assigned only after all five fields
    // have been read.
    BatteryHealthReport decoded;
    decoded.overallStatus = required<std::string>(json, "overallStatus");
    decoded.overallHealthPercent = required<std::int64_t>(json, "overallHealthPercent");
    decoded.capacityPercent = required<std::int64_t>(json, "capacityPercent");
    decoded.cycleCount = required<std::int64_t>(json, "cycleCount");
    decoded.temperatureCelsius = required<std::int64_t>(json, "temperatureCelsius");
    report = std::move(decoded);
}
