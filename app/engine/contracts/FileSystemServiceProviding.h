#pragma once

#include "shared/model/DiskSpace.h"

#include <optional>

// What the cleanup area service needs of the file-system service: the start-up
// volume's space.
class FileSystemServiceProviding {
public:
    virtual ~FileSystemServiceProviding() = default;

    // The start-up volume's free, used and total bytes; none when the volume
    // reports no figures. Throws std::system_error when the volume cannot be
    // queried. Any thread.
    virtual std::optional<DiskSpace> getDiskSpace() const = 0;
};
