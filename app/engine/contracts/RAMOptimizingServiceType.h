#pragma once

#include "shared/async/PublishedValue.h"
#include "shared/model/Date.h"

#include <cstdint>
#include <optional>

// The three published figures of the application's one memory optimiser that
// the dashboard mirrors for its performance card. The optimiser lives on the
// main thread; each publisher gives the current value at subscription and then
// every new value, on the main thread.
class RAMOptimizingServiceType {
public:
    virtual ~RAMOptimizingServiceType() = default;

    // True while a purge allocates and releases purgeable memory.
    virtual Publisher<bool> isAllocatingPurgeableMemoryPublisher() const = 0;
    // Bytes freed by the last purge; set when a purge ends.
    virtual Publisher<std::optional<std::uint64_t>> reclaimedMemoryPublisher() const = 0;
    // When the last purge ended.
    virtual Publisher<std::optional<Date>> lastPurgeDatePublisher() const = 0;
};
