#pragma once

#include "platform/ThermalState.h"

#include <optional>

namespace platform {

// How hot the machine runs.
class ThermalStateReader {
public:
    virtual ~ThermalStateReader() = default;

    // The grade, or none when the machine has no sensor that can be read
    // (virtual machines and containers often have none).
    virtual std::optional<ThermalState> readThermalState() const = 0;
};

} // namespace platform
