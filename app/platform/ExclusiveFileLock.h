#pragma once

#include <QString>

namespace platform {

// An exclusive advisory lock (flock) on a lock file, held from construction
// until destruction. Processes that take the same lock file take turns: what
// they do while holding it never interleaves. The lock file is created 0600
// when missing and never opened through a link (a link at its name is
// refused). Taking the lock blocks until the holder lets go; a lock file that
// cannot be opened or locked throws std::system_error naming it.
//
// Use a lock file of its own beside the file it guards, so that replacing the
// guarded file atomically (a new inode) never drops the lock.
class ExclusiveFileLock {
public:
    explicit ExclusiveFileLock(const QString& lockFilePath);
    ~ExclusiveFileLock();
    ExclusiveFileLock(const ExclusiveFileLock&) = delete;
    ExclusiveFileLock& operator=(const ExclusiveFileLock&) = delete;

private:
    int m_fd = -1;
};

} // namespace platform
