#pragma once

#include "platform/MemoryStatistics.h"
#include "platform/SwapActivity.h"

#include <chrono>
#include <cstdint>

// How much memory a purge may touch. Touching memory pushes the system toward
// swapping and the out-of-memory killer, so a purge leaves at least 10 % of
// RAM and 512 MiB available, whatever its caller asked for, and never goes
// above the configured upper bound.
//
// The kernel's available figure counts the page cache, which the purge means
// to push out; but the kernel may just as well make room by swapping other
// programs' memory out, which the figure does not show. So the purge also
// stops at the first sign of that (shouldStop()): one more page swapped out
// than when it started, or tasks kept waiting for memory.
struct MemoryPurgeLimits {
    // Dropping clean page cache makes the purge itself wait a little; waits
    // beyond this share of the time since the purge began mean the kernel had
    // to write memory out (swap, dirty pages) or other programs are stalled.
    static constexpr unsigned kMaximumStallPercent = 10;

    static constexpr uint64_t kMinimumAvailableBytes = 512ull * 1024 * 1024;
    static constexpr unsigned kMinimumAvailablePercent = 10;
    static constexpr uint64_t kDefaultUpperBound = 16ull * 1024 * 1024 * 1024;

    uint64_t upperBound = kDefaultUpperBound;

    // The available memory that must stay untouched on this machine.
    static uint64_t reserve(const platform::MemoryStatistics& memory);
    // How many of `requested` bytes a purge may touch now (0: none).
    uint64_t allowedBytes(uint64_t requested, const platform::MemoryStatistics& memory) const;
    // Whether a purge that saw `start` when it began must stop now that it
    // sees `now`, `elapsed` later.
    static bool shouldStop(const platform::SwapActivity& start, const platform::SwapActivity& now,
                           std::chrono::microseconds elapsed);
};
