#pragma once

#include "performance/BatteryHealthProviding.h"
#include "platform/BatteryReader.h"
#include "shared/logging/UnifiedLogger.h"

#include <memory>

// Reads the built-in battery from the kernel's power-supply class. A battery
// whose driver reports no temperature gives no readings at all, never a
// partly filled record.
class BatteryHealthService final : public BatteryHealthProviding {
public:
    // Without a reader, the running system's /sys.
    explicit BatteryHealthService(std::shared_ptr<const platform::BatteryReader> reader = nullptr);

    std::optional<BatteryReadings> getBatteryInfo() const override;

private:
    std::shared_ptr<const platform::BatteryReader> m_reader;
    UnifiedLogger m_logger;
};
