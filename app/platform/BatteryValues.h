#pragma once

#include <cstdint>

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

} // namespace platform
