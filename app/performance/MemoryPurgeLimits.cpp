/*
 * Computes how many bytes a memory purge may touch, and when it must halt, from memory statistics
 * and swap activity counters.
 */
#include "performance/MemoryPurgeLimits.h"

#include <algorithm>

uint64_t MemoryPurgeLimits::reserve(const platform::MemoryStatistics& memory)
{
    // Dividing before multiplying keeps huge totals from overflowing. Example: 16 GiB gives about
    // 1.6 GiB, above the floor. 4 GiB gives about 410 MiB, so the 512 MiB floor wins.
    return std::max(kMinimumAvailableBytes, memory.total / 100 * kMinimumAvailablePercent);
}

uint64_t MemoryPurgeLimits::allowedBytes(uint64_t requested, const platform::MemoryStatistics& memory) const
{
    const uint64_t keep = reserve(memory);
    // Available memory at or below the reserve yields 0 rather than wrapping around.
    const uint64_t room = memory.available > keep ? memory.available - keep : 0;
    return std::min({requested, upperBound, room});
}

bool MemoryPurgeLimits::shouldStop(const platform::SwapActivity& start, const platform::SwapActivity& now,
                                   std::chrono::microseconds elapsed)
{
    if (now.pagesSwappedOut != start.pagesSwappedOut)
        return true;
    // Without a stall reading at either end, only the swap count can stop the purge.
    if (!start.memoryStallMicroseconds || !now.memoryStallMicroseconds)
        return false;
    const uint64_t stalled = *now.memoryStallMicroseconds > *start.memoryStallMicroseconds
        ? *now.memoryStallMicroseconds - *start.memoryStallMicroseconds
        : 0;
    const auto elapsedMicroseconds = static_cast<uint64_t>(std::max<int64_t>(elapsed.count(), 0));
    // Example: with 2,000,000 µs elapsed, a stall of 200,000 µs continues and 200,001 µs stops.
    // Comparing products never divides, even by zero elapsed.
    return stalled * 100 > elapsedMicroseconds * kMaximumStallPercent;
}
