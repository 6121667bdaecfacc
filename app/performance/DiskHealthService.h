#pragma once

#include "performance/DiskHealthProviding.h"
#include "platform/SmartStatusReader.h"
#include "shared/logging/UnifiedLogger.h"

#include <memory>

// Asks for the SMART status of the disk that holds the start-up volume. The
// blocking query (the system bus, or the disk tool with its time limit) runs
// on a pool thread, so the main thread never waits.
class DiskHealthService final : public DiskHealthProviding {
public:
    // Without a reader, the running system's disks (LinuxSmartStatusReader).
    explicit DiskHealthService(std::shared_ptr<const platform::SmartStatusReader> reader = nullptr);

    // `deviceName` names the disk on the system this was designed for; here
    // the disk is always the one holding "/", found through sysfs.
    QCoro::Task<std::optional<QString>> getSMARTStatus(QString deviceName) const override;

private:
    std::shared_ptr<const platform::SmartStatusReader> m_reader;
    UnifiedLogger m_logger;
};
