/*
 * Builds a FileIdentity from device, inode, size, modification and change times. The statx form
 * goes through FileStatus first.
 */
#include "cleanup/FileIdentityReading.h"

FileIdentity fileIdentity(const struct statx& status)
{
    return fileIdentity(platform::fileStatusOf(status));
}

FileIdentity fileIdentity(const platform::FileStatus& status)
{
    return {status.device, status.inode, status.sizeBytes, status.modifiedNanoseconds, status.changedNanoseconds};
}
