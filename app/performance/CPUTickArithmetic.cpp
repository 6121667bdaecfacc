/*
 * Turns two readings of the processor's tick counters into per-counter deltas and a busy
 * percentage. Every subtraction is narrowed to 32 bits, so a counter that wrapped still yields its
 * small forward delta.
 */
#include "performance/CPUTickArithmetic.h"

#include <cmath>
#include <cstdint>

namespace CPUTickArithmetic {

platform::CPUTicks difference(const platform::CPUTicks& current, const platform::CPUTicks& previous)
{
    return platform::CPUTicks{
        .user = static_cast<uint32_t>(current.user - previous.user),
        .system = static_cast<uint32_t>(current.system - previous.system),
        .idle = static_cast<uint32_t>(current.idle - previous.idle),
        .nice = static_cast<uint32_t>(current.nice - previous.nice),
    };
}

std::optional<int> usagePercentage(const platform::CPUTicks& current, const platform::CPUTicks& previous)
{
    // Summing the three busy counters on each side before subtracting gives, after the 32-bit
    // cast, the same value as adding their separate deltas.
    const uint32_t busy = static_cast<uint32_t>((current.user + current.system + current.nice)
                                                - (previous.user + previous.system + previous.nice));
    const uint32_t total = static_cast<uint32_t>(busy + (current.idle - previous.idle));
    // Example: 30 busy and 90 idle ticks give a total of 120, and 30 / 120 × 100 = 25. A total of
    // 0 would divide by zero, so it yields none.
    if (total == 0)
        return std::nullopt;
    return static_cast<int>(std::lround(static_cast<double>(busy) / static_cast<double>(total) * 100.0));
}

} // namespace CPUTickArithmetic
