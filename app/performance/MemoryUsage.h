#pragma once

#include <cstdint>

// The machine's memory figures, bytes. On Linux: free pages; the active and
// inactive lists; "wired" is what the kernel holds for itself (everything
// that is neither free, on those lists nor compressed); "compressed" is the
// compressed swap cache; the five add up to the physical memory.
struct MemoryUsage {
    uint64_t free = 0;
    uint64_t active = 0;
    uint64_t inactive = 0;
    uint64_t wired = 0;
    uint64_t compressed = 0;
    uint64_t total = 0;
    uint64_t used = 0;
    uint64_t swapUsed = 0;
    // active ÷ total, between 0 and 1.
    double pressure = 0.0;
};
