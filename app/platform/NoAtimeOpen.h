#pragma once

namespace platform {

// Opens a file or folder of the user's for reading without updating its access
// time, which is how the cleanup scans tell when an item was last used: the
// application's own reads (hashing, sizing, malware scanning) must not make an
// old item new.
//
// `flags` are openat() flags; O_NOATIME is added. The kernel grants O_NOATIME
// only to the file's owner or a caller with CAP_FOWNER and refuses it with
// EPERM otherwise; such a file is then opened with the plain flags, and reading
// it may update its access time as any reader's would. Returns the descriptor,
// or -1 with errno set, as openat() does.
int openNoAtime(int folderFd, const char* path, int flags);
int openNoAtime(const char* path, int flags);

} // namespace platform
