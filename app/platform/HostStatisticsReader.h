#pragma once

#include "platform/CPUTicks.h"
#include "platform/MemoryStatistics.h"
#include "platform/SwapActivity.h"

#include <optional>

namespace platform {

// Machine-wide processor and memory counters.
class HostStatisticsReader {
public:
    virtual ~HostStatisticsReader() = default;

    // The accumulated ticks, or none when they cannot be read.
    virtual std::optional<CPUTicks> readCPUTicks() const = 0;
    // The number of processors the kernel reports (at least 1).
    virtual unsigned processorCount() const = 0;
    // The memory figures, or none when they cannot be read.
    virtual std::optional<MemoryStatistics> readMemoryStatistics() const = 0;
    // The swapping and memory-stall counters, or none when they cannot be
    // read. Readers that have none (fakes of tests that do not need them)
    // need not override it.
    virtual std::optional<SwapActivity> readSwapActivity() const { return std::nullopt; }
};

} // namespace platform
