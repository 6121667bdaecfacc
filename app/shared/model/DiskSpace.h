#pragma once

#include <cstdint>

// A reading of the start-up volume's space, in bytes. Never stored.
struct DiskSpace {
    std::uint64_t free = 0;
    std::uint64_t used = 0;
    std::uint64_t total = 0;

    bool operator==(const DiskSpace&) const = default;
};
