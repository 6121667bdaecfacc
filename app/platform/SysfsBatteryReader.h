#pragma once

#include "platform/BatteryReader.h"

#include <QString>

namespace platform {

// Reads the first system battery below <sysRoot>/class/power_supply, so tests
// can point it at a small fixture tree: a supply of type "Battery" whose scope
// is not "Device" (a mouse or a headset reports its own battery with scope
// Device).
class SysfsBatteryReader final : public BatteryReader {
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

    explicit SysfsBatteryReader(QString sysRoot = QStringLiteral("/sys"));

    std::optional<BatteryValues> readBatteryValues() const override;

private:
    std::optional<BatteryValues> readSupply(const QString& folder) const;

    QString m_sysRoot;
};

} // namespace platform
