#pragma once

#include <cstdint>

namespace platform {

// The kernel's memory figures, in bytes. `zswapCompressed` is what the
// compressed swap cache occupies in RAM (0 where the kernel has none).
struct MemoryStatistics {
    uint64_t total = 0;
    uint64_t free = 0;
    uint64_t available = 0;
    uint64_t active = 0;
    uint64_t inactive = 0;
    uint64_t zswapCompressed = 0;
    uint64_t swapTotal = 0;
    uint64_t swapFree = 0;
};

} // namespace platform
