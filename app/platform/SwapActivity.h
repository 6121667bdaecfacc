#pragma once

#include <cstdint>
#include <optional>

namespace platform {

// The kernel's running counts of memory trouble, read before and during work
// that takes memory so that the work can stop at the first sign of it.
struct SwapActivity {
    // Pages written out to swap since boot: /proc/vmstat's pswpout, plus
    // zswpout where the kernel has it (pages taken into the compressed swap
    // cache never reach pswpout).
    uint64_t pagesSwappedOut = 0;
    // Microseconds in which at least one task waited for memory since boot
    // (the "some" line of /proc/pressure/memory); none where the kernel has
    // no pressure accounting.
    std::optional<uint64_t> memoryStallMicroseconds;

    bool operator==(const SwapActivity&) const = default;
};

} // namespace platform
