#pragma once

#include "platform/VolumeCapacity.h"

#include <QString>

namespace platform {

// The capacity of the file system that holds a path.
class VolumeCapacityReader {
public:
    virtual ~VolumeCapacityReader() = default;

    // Throws std::system_error, naming the path and the system's reason, when
    // the file system cannot be queried. Unlike the other readers it gives no
    // "none": a volume that cannot be measured fails the step that asked.
    virtual VolumeCapacity readCapacity(const QString& path) const = 0;
};

} // namespace platform
