#pragma once

#include "performance/BatteryHealthProviding.h"
#include "platform/PowerSupplyBatteryReader.h"
#include "shared/logging/UnifiedLogger.h"

// Reads the built-in battery from the kernel's power-supply class. A battery
// whose driver reports no temperature gives no readings at all, never a
// partly filled record.
class BatteryHealthService final : public BatteryHealthProviding {
public:
    explicit BatteryHealthService(platform::PowerSupplyBatteryReader reader = platform::PowerSupplyBatteryReader());

    std::optional<BatteryReadings> getBatteryInfo() const override;

private:
    platform::PowerSupplyBatteryReader m_reader;
    UnifiedLogger m_logger;
};
