#pragma once

#include <sys/stat.h>

#include <cstdint>
#include <optional>
#include <string>

namespace platform {

// What the kernel tells of one file system entry (stat(2)), in the few
// figures the application compares: what kind it is, which file it is, how
// big, how old, whose.
struct FileStatus {
    enum class Kind { regularFile, folder, symbolicLink, other };

    Kind kind = Kind::other;
    std::uint64_t device = 0;  // st_dev
    std::uint64_t inode = 0;
    std::int64_t sizeBytes = 0;
    // The last modification, in nanoseconds since 1970-01-01 UTC.
    std::int64_t modifiedNanoseconds = 0;
    // The last change of the file or its status (ctime), likewise: unlike
    // the modification time, no user can set it back.
    std::int64_t changedNanoseconds = 0;
    unsigned owner = 0;        // user id
    unsigned permissions = 0;  // the mode's permission bits (07777)

    bool isFolder() const { return kind == Kind::folder; }
    // The same file as `other`, whatever names either was reached by.
    bool isSameFile(const FileStatus& other) const { return device == other.device && inode == other.inode; }
    bool isRegularFile() const { return kind == Kind::regularFile; }
};

// The same figures from a statx() a walk made (WalkEntry::status()), the
// device as stat(2) gives it. Fields the statx did not fill are left 0.
FileStatus fileStatusOf(const struct statx& status);

// The entry at `path` itself: a final symbolic link is the link (lstat).
// Absent, with errno set, when it cannot be read.
std::optional<FileStatus> entryStatus(const std::string& path);
// The entry `name` of the open folder `folderFd`, a link not followed.
std::optional<FileStatus> entryStatus(int folderFd, const std::string& name);
// What `path` names, links followed (stat). Absent, with errno set.
std::optional<FileStatus> followedStatus(const std::string& path);

// `path` absolute, with every symbolic link, "." and ".." resolved
// (realpath(3)). Absent, with errno set, when some part of it is missing or
// cannot be searched.
std::optional<std::string> resolvedPath(const std::string& path);

} // namespace platform
