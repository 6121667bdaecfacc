#pragma once

#include <cstdint>

// The seven raw battery values, passed on without any change of unit. A
// reader gives all of them or none. Never stored.
struct BatteryReadings {
    std::int64_t cycleCount = 0;
    std::int64_t designCycleCount = 0;
    std::int64_t rawMaxCapacity = 0;
    std::int64_t designCapacity = 0;
    std::int64_t currentCapacity = 0;
    bool isCharging = false;
    // Tenths of a kelvin.
    std::int64_t temperature = 0;

    bool operator==(const BatteryReadings&) const = default;
};
