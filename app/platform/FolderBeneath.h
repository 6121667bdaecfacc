#pragma once

#include "platform/FileStatus.h"
#include "platform/UniqueDescriptor.h"

#include <optional>
#include <string>
#include <sys/types.h>

namespace platform {

// Opens the folder at `path`, which lies inside the trusted folder `base`, one
// component at a time from `base` down with O_NOFOLLOW: a symbolic link
// anywhere below `base` (not only at the end) refuses the open, so a folder on
// the way that is, or is swapped for, a link can never lead it elsewhere.
// `base` itself (the home folder, or "/") is opened as it is named. ".." is
// refused, "." and empty components are passed over. Returns a descriptor
// (O_RDONLY | O_DIRECTORY | O_CLOEXEC) or -1 with errno set: ELOOP or ENOTDIR
// for a link on the way, EXDEV when `path` is not inside `base`.
int openFolderBeneath(const std::string& base, const std::string& path);

// The same walk, creating a missing folder on the way (mkdirat with `mode`)
// and then opening it with O_NOFOLLOW like any other, so a link put in its
// place meanwhile is refused too. Returns a descriptor (O_RDONLY |
// O_DIRECTORY | O_CLOEXEC) or -1 with errno set.
int openOrCreateFolderBeneath(const std::string& base, const std::string& path, mode_t mode);

// An entry reached as openFolderBeneath reaches its folder, which stays open
// to act on the entry itself (never followed: a final link is the link).
struct EntryBeneath {
    UniqueDescriptor folder;
    std::string name;
    FileStatus status;
};
// Absent, with errno set, when a link or a missing folder is on the way, or
// nothing is at `path`.
std::optional<EntryBeneath> reachEntryBeneath(const std::string& base, const std::string& path);

} // namespace platform
