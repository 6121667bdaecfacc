/*
 * Reads the capacity of one volume path through a capacity reader and converts it into free, used
 * and total byte counts.
 */
#include "performance/FileSystemService.h"

#include "platform/StatvfsVolumeCapacityReader.h"

#include <algorithm>

FileSystemService::FileSystemService(std::shared_ptr<const TimeProviding> timeProvider,
                                     std::shared_ptr<const platform::VolumeCapacityReader> capacityReader,
                                     QString volumePath)
    : m_timeProvider(std::move(timeProvider))
    , m_capacityReader(capacityReader ? std::move(capacityReader)
                                      : std::make_shared<platform::StatvfsVolumeCapacityReader>())
    , m_volumePath(std::move(volumePath))
    , m_logger(UnifiedLogger::forBundle(QStringLiteral("FileSystemService"), QStringLiteral("FileSystemService")))
{
}

std::optional<DiskSpace> FileSystemService::getDiskSpace() const
{
    // Each call asks the reader again; the service itself keeps no earlier reading.
    return diskSpaceFrom(m_capacityReader->readCapacity(m_volumePath));
}

DiskSpace FileSystemService::diskSpaceFrom(const platform::VolumeCapacity& capacity)
{
    // Example: a total of 100 and 120 available give free 100 and used 0. A total of 100 and 30
    // available give free 30 and used 70.
    const uint64_t free = std::min(capacity.available, capacity.total);
    return DiskSpace{.free = free, .used = capacity.total - free, .total = capacity.total};
}
