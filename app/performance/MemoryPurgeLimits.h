#pragma once

#include "platform/MemoryStatistics.h"

#include <cstdint>

// How much memory a purge may touch. Touching memory pushes the system toward
// swapping and the out-of-memory killer, so a purge leaves at least 10 % of
// RAM and 512 MiB available, whatever its caller asked for, and never goes
// above the configured upper bound.
struct MemoryPurgeLimits {
    static constexpr uint64_t kMinimumAvailableBytes = 512ull * 1024 * 1024;
    static constexpr unsigned kMinimumAvailablePercent = 10;
    static constexpr uint64_t kDefaultUpperBound = 16ull * 1024 * 1024 * 1024;

    uint64_t upperBound = kDefaultUpperBound;

    // The available memory that must stay untouched on this machine.
    static uint64_t reserve(const platform::MemoryStatistics& memory);
    // How many of `requested` bytes a purge may touch now (0: none).
    uint64_t allowedBytes(uint64_t requested, const platform::MemoryStatistics& memory) const;
};
