#pragma once

#include "platform/HostStatisticsReader.h"

#include <QString>

namespace platform {

// Reads /proc/stat, /proc/meminfo, /proc/vmstat and /proc/pressure/memory
// below a proc root, so tests can point it at a small fixture tree.
class ProcHostStatisticsReader final : public HostStatisticsReader {
public:
    explicit ProcHostStatisticsReader(QString procRoot = QStringLiteral("/proc"));

    std::optional<CPUTicks> readCPUTicks() const override;
    unsigned processorCount() const override;
    std::optional<MemoryStatistics> readMemoryStatistics() const override;
    std::optional<SwapActivity> readSwapActivity() const override;

private:
    QString m_procRoot;
};

} // namespace platform
