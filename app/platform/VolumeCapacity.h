#pragma once

#include <cstdint>

namespace platform {

// A file system's capacity in bytes. `available` is what an unprivileged
// user may still write (blocks reserved for root are not counted).
struct VolumeCapacity {
    uint64_t available = 0;
    uint64_t total = 0;
};

} // namespace platform
