#pragma once

#include <cstdint>
#include <string>

// One process and its resident memory.
struct ProcessMemoryInfo {
    int32_t pid = 0;
    std::string name;
    std::string owner;
    uint64_t size = 0;

    bool operator==(const ProcessMemoryInfo&) const = default;
};
