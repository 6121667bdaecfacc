#pragma once

#include "engine/contracts/FileSystemServiceProviding.h"

#include <optional>

// A disk whose free, used and total space the test set (none: unknown).
class FixedDisk final : public FileSystemServiceProviding {
public:
    explicit FixedDisk(std::optional<DiskSpace> space = std::nullopt)
        : disk(space)
    {
    }

    std::optional<DiskSpace> disk;
    std::optional<DiskSpace> getDiskSpace() const override { return disk; }
};
