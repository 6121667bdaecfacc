#pragma once

#include "shared/model/BatteryReadings.h"

#include <optional>

// The battery readings source of the performance scan.
class BatteryHealthProviding {
public:
    virtual ~BatteryHealthProviding() = default;

    // All seven readings, or none (no battery, or any reading missing).
    virtual std::optional<BatteryReadings> getBatteryInfo() const = 0;
};
