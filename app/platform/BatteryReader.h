#pragma once

#include "platform/BatteryValues.h"

#include <optional>

namespace platform {

// The machine's built-in battery.
class BatteryReader {
public:
    virtual ~BatteryReader() = default;

    // All seven values, or none when there is no battery or any value is
    // missing or unreadable: never a partly filled record.
    virtual std::optional<BatteryValues> readBatteryValues() const = 0;
};

} // namespace platform
