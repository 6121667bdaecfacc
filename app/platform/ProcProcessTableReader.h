#pragma once

#include "platform/ProcessTableReader.h"

#include <QString>

namespace platform {

// Reads /proc/PID/{stat,status,statm,comm} below a proc root, so tests can
// point it at a small fixture tree.
class ProcProcessTableReader final : public ProcessTableReader {
public:
    // `clockTicksPerSecond` and `pageSize` default to the running system's.
    explicit ProcProcessTableReader(QString procRoot = QStringLiteral("/proc"),
                                    long clockTicksPerSecond = 0, long pageSize = 0);

    std::vector<int32_t> listProcessIds() const override;
    std::optional<ProcessRecord> readProcess(int32_t pid) const override;

    // The start time field of /proc/PID/stat, or none when the process is gone.
    std::optional<uint64_t> readStartTime(int32_t pid) const;

private:
    QString processFolder(int32_t pid) const;

    QString m_procRoot;
    long m_clockTicksPerSecond;
    long m_pageSize;
};

} // namespace platform
