#pragma once

#include "platform/CPUTicks.h"

#include <optional>

// Tick differences between two readings. The counters are 32-bit and wrap,
// so every difference is taken modulo 2^32: a counter that passed 2^32 since
// the previous reading still gives its true (small) delta.
namespace CPUTickArithmetic {

platform::CPUTicks difference(const platform::CPUTicks& current, const platform::CPUTicks& previous);

// The non-idle share of the ticks between two readings as a whole percent
// (rounded half away from zero); none when no tick passed.
std::optional<int> usagePercentage(const platform::CPUTicks& current, const platform::CPUTicks& previous);

} // namespace CPUTickArithmetic
