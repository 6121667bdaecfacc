/*
 * Reads a file system's available and total bytes with statvfs, converting block counts with a
 * multiplication that saturates.
 */
#include "platform/StatvfsVolumeCapacityReader.h"

#include <QFile>

#include <cerrno>
#include <sys/statvfs.h>
#include <system_error>

namespace platform {
namespace {

uint64_t blocksToBytes(uint64_t blocks, uint64_t blockSize)
{
    // A product that would overflow, such as 2^62 blocks of 8 bytes, is reported as UINT64_MAX
    // instead of wrapping.
    if (blockSize != 0 && blocks > UINT64_MAX / blockSize)
        return UINT64_MAX;
    return blocks * blockSize;
}

} // namespace

VolumeCapacity StatvfsVolumeCapacityReader::readCapacity(const QString& path) const
{
    struct statvfs info {};
    if (::statvfs(QFile::encodeName(path).constData(), &info) != 0)
        throw std::system_error(errno, std::generic_category(), "statvfs " + path.toStdString());
    // f_frsize is the unit of the block counts; f_bsize is used only when it is zero.
    const uint64_t blockSize = info.f_frsize != 0 ? info.f_frsize : info.f_bsize;
    return VolumeCapacity{
        .available = blocksToBytes(info.f_bavail, blockSize),
        .total = blocksToBytes(info.f_blocks, blockSize),
    };
}

} // namespace platform
