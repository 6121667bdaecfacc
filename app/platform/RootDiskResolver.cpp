/*
 * Resolves a block device number to the whole disks beneath it by reading the sysfs tree at the
 * root given to the constructor. disksHolding() stats a path and passes its device to disksOf().
 * disksOf() follows the dev/block/MAJOR:MINOR link to the device's canonical folder and hands that
 * folder to collectDisks(). collectDisks() climbs from a partition to its disk, descends through
 * each slaves entry of a stacked device, and records a disk only where no slaves remain.
 */
#include "platform/RootDiskResolver.h"

#include "platform/ProcFiles.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <sys/stat.h>
#include <sys/sysmacros.h>

namespace platform {
namespace {

// Stacked devices (LVM on RAID on partitions) are a few levels deep; the cap
// stops a malformed tree from looping.
constexpr int kMaximumStackDepth = 8;

// Reads the folder's dev file, such as "8:0", into a dev_t; nothing when the file is unreadable,
// does not split into exactly two parts at ':', or either half is not an unsigned number.
std::optional<dev_t> readDeviceNumber(const QString& blockFolder)
{
    const auto line = readFirstLine(blockFolder + QStringLiteral("/dev"));
    if (!line)
        return std::nullopt;
    const QList<QByteArray> parts = line->trimmed().split(':');
    if (parts.size() != 2)
        return std::nullopt;
    const auto major = parseUnsigned(parts[0]);
    const auto minor = parseUnsigned(parts[1]);
    if (!major || !minor)
        return std::nullopt;
    return makedev(static_cast<unsigned>(*major), static_cast<unsigned>(*minor));
}

} // namespace

RootDiskResolver::RootDiskResolver(QString sysRoot)
    : m_sysRoot(std::move(sysRoot))
{
}

std::vector<PhysicalDisk> RootDiskResolver::disksHolding(const QString& path) const
{
    struct stat info {};
    // A path that cannot be stat'ed yields no disks rather than an error.
    if (::stat(QFile::encodeName(path).constData(), &info) != 0)
        return {};
    return disksOf(info.st_dev);
}

std::vector<PhysicalDisk> RootDiskResolver::disksOf(dev_t deviceNumber) const
{
    const QString link = QStringLiteral("%1/dev/block/%2:%3")
                             .arg(m_sysRoot)
                             .arg(major(deviceNumber))
                             .arg(minor(deviceNumber));
    // Empty when the link does not exist, which leaves the result empty.
    const QString folder = QFileInfo(link).canonicalFilePath();
    std::vector<PhysicalDisk> disks;
    if (!folder.isEmpty())
        collectDisks(folder, 0, disks);
    return disks;
}

void RootDiskResolver::collectDisks(const QString& blockFolder, int depth,
                                    std::vector<PhysicalDisk>& disks) const
{
    if (depth > kMaximumStackDepth)
        return;
    QString folder = blockFolder;
    // A partition's folder sits inside its disk's folder.
    if (QFileInfo::exists(folder + QStringLiteral("/partition")))
        folder = QFileInfo(folder).path();

    const QDir slaves(folder + QStringLiteral("/slaves"));
    const QStringList lower = slaves.entryList(QDir::Dirs | QDir::NoDotAndDotDot | QDir::System, QDir::Name);
    if (!lower.isEmpty()) {
        for (const QString& name : lower)
            collectDisks(QFileInfo(slaves.filePath(name)).canonicalFilePath(), depth + 1, disks);
        return;
    }
    const auto number = readDeviceNumber(folder);
    if (!number)
        return;
    const QString name = QFileInfo(folder).fileName();
    // A disk reached along two paths, such as two of its partitions under one RAID, is kept once,
    // at its first position.
    for (const PhysicalDisk& known : disks) {
        if (known.deviceNumber == *number)
            return;
    }
    disks.push_back({name, *number});
}

} // namespace platform
