#pragma once

#include <QString>

#include <cstdint>
#include <optional>

namespace platform {

// The seven raw values of the built-in battery, in the units the rest of the
// system expects: capacities as the kernel reports them (µAh or µWh, the same
// unit for all three), temperature in tenths of a kelvin.
struct BatteryValues {
    int64_t cycleCount = 0;
    int64_t designCycleCount = 0;
    int64_t rawMaxCapacity = 0;
    int64_t designCapacity = 0;
    int64_t currentCapacity = 0;
    bool isCharging = false;
    int64_t temperature = 0;
};

// Reads the first system battery below <sysRoot>/class/power_supply: a supply
// of type "Battery" whose scope is not "Device" (a mouse or a headset reports
// its own battery with scope Device).
class PowerSupplyBatteryReader {
public:
    // The kernel has no design cycle count; 1000 cycles is the common rating
    // of laptop cells.
    static constexpr int64_t kDesignCycleCount = 1000;
    // The kernel's tenths of °C in tenths of a kelvin. 0 °C is 2731.5 of
    // them, which a whole number cannot hold: the half goes away from 0 °C
    // (2732 above it, 2731 below), so that the report's "÷ 10 − 273.15,
    // truncated" gives back the kernel's whole degrees exactly (300 → 30 °C,
    // not 29; -10 → -1 °C).
    static int64_t decikelvinFromDecicelsius(int64_t decicelsius);

    explicit PowerSupplyBatteryReader(QString sysRoot = QStringLiteral("/sys"));

    // All seven values, or none when there is no battery or any value is
    // missing or unreadable: never a partly filled record.
    std::optional<BatteryValues> read() const;

private:
    std::optional<BatteryValues> readSupply(const QString& folder) const;

    QString m_sysRoot;
};

} // namespace platform
