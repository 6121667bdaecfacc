#include "performance/MemoryPurgeLimits.h"

#include <algorithm>

uint64_t MemoryPurgeLimits::reserve(const platform::MemoryStatistics& memory)
{
    return std::max(kMinimumAvailableBytes, memory.total / 100 * kMinimumAvailablePercent);
}

uint64_t MemoryPurgeLimits::allowedBytes(uint64_t requested, const platform::MemoryStatistics& memory) const
{
    const uint64_t keep = reserve(memory);
    const uint64_t room = memory.available > keep ? memory.available - keep : 0;
    return std::min({requested, upperBound, room});
}
