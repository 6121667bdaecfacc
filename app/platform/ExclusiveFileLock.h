#pragma once

#include <QString>

namespace platform {

// An exclusive advisory lock (flock) on a small lock file, held for the
// object's life. A stored file that is replaced by rename cannot carry the
// lock itself: its inode changes with every write. Writers of one stored
// file take the lock on a fixed name beside it, so a read-modify-write of one
// process never overlaps another's. The lock file is created 0600 and never
// followed when it is a link; it stays in place between writes.
class ExclusiveFileLock {
public:
    // Waits until the lock is held. Throws std::system_error naming the path
    // when the lock file cannot be opened (a link or no regular file
    // included) or locked.
    explicit ExclusiveFileLock(const QString& lockPath);
    ~ExclusiveFileLock();
    ExclusiveFileLock(const ExclusiveFileLock&) = delete;
    ExclusiveFileLock& operator=(const ExclusiveFileLock&) = delete;

private:
    int m_fd = -1;
};

} // namespace platform
