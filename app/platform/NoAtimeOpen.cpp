/*
 * Opens with O_NOATIME, retrying on EINTR, and on EPERM retries once more without it. The
 * path-only form resolves relative paths against the current folder through AT_FDCWD.
 */
#include "platform/NoAtimeOpen.h"

#include <fcntl.h>

#include <cerrno>

namespace platform {

int openNoAtime(int folderFd, const char* path, int flags)
{
    int fd;
    do
        fd = ::openat(folderFd, path, flags | O_NOATIME);
    while (fd < 0 && errno == EINTR);
    if (fd >= 0 || errno != EPERM)
        return fd;
    do
        fd = ::openat(folderFd, path, flags);
    while (fd < 0 && errno == EINTR);
    return fd;
}

int openNoAtime(const char* path, int flags)
{
    return openNoAtime(AT_FDCWD, path, flags);
}

} // namespace platform
