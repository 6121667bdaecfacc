#pragma once

#include "platform/VolumeCapacityReader.h"

namespace platform {

// Asks the kernel through statvfs(3). It needs no root folder: the path it is
// given already names the file system, and a test passes a folder of its own.
class StatvfsVolumeCapacityReader final : public VolumeCapacityReader {
public:
    VolumeCapacity readCapacity(const QString& path) const override;
};

} // namespace platform
