/*
 * Turns stat and statx results into one FileStatus. lstat, fstatat without following links and
 * stat share the conversion in statusFrom, fileStatusOf reads a walk's statx, and resolvedPath
 * wraps realpath. Each lookup returns nothing when its call fails, leaving errno as that call set
 * it.
 */
#include "platform/FileStatus.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>

#include <climits>
#include <cstdlib>

namespace platform {
namespace {

std::int64_t nanoseconds(std::int64_t seconds, std::int64_t fraction)
{
    // For example, 2 seconds and 500 nanoseconds give 2000000500.
    return seconds * 1'000'000'000 + fraction;
}

FileStatus::Kind kindOf(mode_t mode)
{
    if (S_ISREG(mode))
        return FileStatus::Kind::regularFile;
    if (S_ISDIR(mode))
        return FileStatus::Kind::folder;
    if (S_ISLNK(mode))
        return FileStatus::Kind::symbolicLink;
    return FileStatus::Kind::other;
}

FileStatus statusFrom(const struct stat& status)
{
    FileStatus result;
    result.kind = kindOf(status.st_mode);
    result.device = std::uint64_t(status.st_dev);
    result.inode = std::uint64_t(status.st_ino);
    result.sizeBytes = std::int64_t(status.st_size);
    result.modifiedNanoseconds = nanoseconds(status.st_mtim.tv_sec, status.st_mtim.tv_nsec);
    result.changedNanoseconds = nanoseconds(status.st_ctim.tv_sec, status.st_ctim.tv_nsec);
    result.owner = status.st_uid;
    // Masking with 07777 keeps the permission, setuid, setgid and sticky bits and drops the file
    // type.
    result.permissions = status.st_mode & 07777;
    return result;
}

} // namespace

FileStatus fileStatusOf(const struct statx& status)
{
    FileStatus result;
    // Kind and ctime are taken only when the statx mask says they were filled; otherwise kind
    // stays other and ctime stays 0.
    if (status.stx_mask & STATX_TYPE)
        result.kind = kindOf(status.stx_mode);
    // makedev combines major and minor the way stat's st_dev does, so devices from both paths
    // compare equal in isSameFile.
    result.device = std::uint64_t(makedev(status.stx_dev_major, status.stx_dev_minor));
    result.inode = std::uint64_t(status.stx_ino);
    result.sizeBytes = std::int64_t(status.stx_size);
    result.modifiedNanoseconds = nanoseconds(status.stx_mtime.tv_sec, status.stx_mtime.tv_nsec);
    if (status.stx_mask & STATX_CTIME)
        result.changedNanoseconds = nanoseconds(status.stx_ctime.tv_sec, status.stx_ctime.tv_nsec);
    result.owner = status.stx_uid;
    result.permissions = status.stx_mode & 07777;
    return result;
}

std::optional<FileStatus> entryStatus(const std::string& path)
{
    struct stat status {};
    if (::lstat(path.c_str(), &status) != 0)
        return std::nullopt;
    return statusFrom(status);
}

std::optional<FileStatus> entryStatus(int folderFd, const std::string& name)
{
    struct stat status {};
    if (::fstatat(folderFd, name.c_str(), &status, AT_SYMLINK_NOFOLLOW) != 0)
        return std::nullopt;
    return statusFrom(status);
}

std::optional<FileStatus> followedStatus(const std::string& path)
{
    struct stat status {};
    if (::stat(path.c_str(), &status) != 0)
        return std::nullopt;
    return statusFrom(status);
}

std::optional<std::string> resolvedPath(const std::string& path)
{
    // realpath writes at most PATH_MAX bytes, so this buffer is large enough.
    char resolved[PATH_MAX];
    if (!::realpath(path.c_str(), resolved))
        return std::nullopt;
    return std::string(resolved);
}

} // namespace platform
