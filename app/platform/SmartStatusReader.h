#pragma once

#include <QString>

#include <optional>
#include <stdexcept>

namespace platform {

// The disk tool exists but could not be started.
class SmartToolLaunchError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// The SMART status of the disk that holds the start-up volume.
class SmartStatusReader {
public:
    virtual ~SmartStatusReader() = default;

    // "Verified", "Failing" or "Not Supported"; none when no source could
    // tell. Blocks: call it off the main thread. Throws SmartToolLaunchError.
    virtual std::optional<QString> readStartupDiskStatus() const = 0;
};

} // namespace platform
