#pragma once

#include "engine/contracts/FileSystemServiceProviding.h"
#include "platform/VolumeCapacityReader.h"
#include "shared/logging/UnifiedLogger.h"
#include "shared/time/TimeProviding.h"

#include <QString>

#include <memory>

// Reports the start-up volume's space. Keeps no mutable state, so any thread
// may call it.
class FileSystemService final : public FileSystemServiceProviding {
public:
    // Without a capacity reader, the kernel's statvfs(3).
    explicit FileSystemService(std::shared_ptr<const TimeProviding> timeProvider,
                               std::shared_ptr<const platform::VolumeCapacityReader> capacityReader = nullptr,
                               QString volumePath = QStringLiteral("/"));

    std::optional<DiskSpace> getDiskSpace() const override;

    // Free space above the total (a file system reporting in the middle of a
    // resize) is taken as the total, so `used` never wraps below 0.
    static DiskSpace diskSpaceFrom(const platform::VolumeCapacity& capacity);

private:
    std::shared_ptr<const TimeProviding> m_timeProvider;
    std::shared_ptr<const platform::VolumeCapacityReader> m_capacityReader;
    QString m_volumePath;
    UnifiedLogger m_logger;
};
