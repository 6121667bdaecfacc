#pragma once

#include <QString>

#include <cstdint>
#include <sys/types.h>

namespace platform {

// One process as the process table describes it at the moment of reading.
struct ProcessRecord {
    int32_t pid = 0;
    QString name;
    uid_t uid = 0;
    // Clock ticks after boot at which the process started: with the pid, it
    // tells a process apart from a later one that reused the id.
    uint64_t startTime = 0;
    // User plus system time the process has used, in nanoseconds.
    uint64_t cpuTimeNanoseconds = 0;
    uint64_t residentBytes = 0;
};

} // namespace platform
