#pragma once

#include <QString>

#include <chrono>

namespace platform {

// An exclusive advisory lock (flock) on a small lock file, held for the
// object's life. A stored file that is replaced by rename cannot carry the
// lock itself: its inode changes with every write. Writers of one stored
// file take the lock on a fixed name beside it, so a read-modify-write of one
// process never overlaps another's. The lock file is created 0600 and never
// followed when it is a link; it stays in place between writes.
//
// The wait is bounded: a process that holds the lock and never lets it go
// (stopped with Ctrl+Z, or hung) must not stop every other writer with it.
// The waiter still queues in the kernel like any flock waiter, so locks are
// granted in turn; a real-time signal aimed at the waiting thread ends the
// wait once its time is up.
class ExclusiveFileLock {
public:
    // Waits at most `longestWait` for the lock. Throws std::system_error
    // naming the lock file when it cannot be opened (a link or no regular
    // file included) or locked, or when another holder kept it all that
    // time (ETIMEDOUT).
    explicit ExclusiveFileLock(const QString& lockPath);
    ExclusiveFileLock(const QString& lockPath, std::chrono::milliseconds longestWait);
    ~ExclusiveFileLock();
    ExclusiveFileLock(const ExclusiveFileLock&) = delete;
    ExclusiveFileLock& operator=(const ExclusiveFileLock&) = delete;

    // The wait of the one-argument constructor, for the whole process: the
    // stored files' writes (settings, scan history) run no longer than a few
    // milliseconds under their locks, so this much means the holder is stuck.
    static std::chrono::milliseconds defaultLongestWait();
    // Tests that hold a lock elsewhere shorten it; 0 restores the standard wait.
    static void setDefaultLongestWait(std::chrono::milliseconds wait);

private:
    int m_fd = -1;
};

} // namespace platform
