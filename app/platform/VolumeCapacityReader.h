#pragma once

#include "platform/VolumeCapacity.h"

#include <QString>

namespace platform {

// The capacity of the file system that holds a path.
class VolumeCapacityReader {
public:
    virtual ~VolumeCapacityReader() = default;

    // Throws std::system_error when the file system cannot be queried.
    virtual VolumeCapacity readCapacity(const QString& path) const = 0;
};

// statvfs(3).
class StatvfsVolumeCapacityReader final : public VolumeCapacityReader {
public:
    VolumeCapacity readCapacity(const QString& path) const override;
};

} // namespace platform
