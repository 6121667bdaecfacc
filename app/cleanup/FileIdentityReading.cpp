#include "cleanup/FileIdentityReading.h"

#include <sys/sysmacros.h>

namespace {

std::int64_t nanoseconds(std::int64_t seconds, std::int64_t fraction)
{
    return seconds * 1'000'000'000 + fraction;
}

} // namespace

FileIdentity fileIdentity(const struct statx& status)
{
    return {std::uint64_t(makedev(status.stx_dev_major, status.stx_dev_minor)), std::uint64_t(status.stx_ino),
            std::int64_t(status.stx_size), nanoseconds(status.stx_mtime.tv_sec, status.stx_mtime.tv_nsec)};
}

FileIdentity fileIdentity(const struct stat& status)
{
    return {std::uint64_t(status.st_dev), std::uint64_t(status.st_ino), std::int64_t(status.st_size),
            nanoseconds(status.st_mtim.tv_sec, status.st_mtim.tv_nsec)};
}
