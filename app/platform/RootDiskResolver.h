#pragma once

#include <QString>

#include <sys/types.h>
#include <vector>

namespace platform {

// A whole disk, as the kernel names it below /dev and /sys/block.
struct PhysicalDisk {
    QString name; // "sda", "nvme0n1"
    dev_t deviceNumber = 0;
};

// Finds the physical disks under a file system through sysfs: a partition
// leads to its disk, a mapped or RAID device to the disks beneath it.
class RootDiskResolver {
public:
    explicit RootDiskResolver(QString sysRoot = QStringLiteral("/sys"));

    // The disks holding the block device `deviceNumber`, in sysfs order;
    // empty when it is no block device (an overlay, a network file system).
    std::vector<PhysicalDisk> disksOf(dev_t deviceNumber) const;
    // The disks holding the file system at `path` (stat's device).
    std::vector<PhysicalDisk> disksHolding(const QString& path) const;

private:
    void collectDisks(const QString& blockFolder, int depth, std::vector<PhysicalDisk>& disks) const;

    QString m_sysRoot;
};

} // namespace platform
