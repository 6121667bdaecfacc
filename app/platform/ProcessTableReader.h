#pragma once

#include "platform/ProcessRecord.h"

#include <optional>
#include <vector>

namespace platform {

// The machine's processes.
class ProcessTableReader {
public:
    virtual ~ProcessTableReader() = default;

    // Every process id currently present (0 never appears).
    virtual std::vector<int32_t> listProcessIds() const = 0;
    // One process, or none when it is gone or cannot be read. A name that is
    // not valid UTF-8 makes the process unreadable: it is never listed.
    virtual std::optional<ProcessRecord> readProcess(int32_t pid) const = 0;
};

} // namespace platform
