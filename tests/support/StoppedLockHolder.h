#pragma once

#include <QFile>
#include <QString>

#include <gtest/gtest.h>

#include <atomic>
#include <cerrno>
#include <chrono>
#include <csignal>
#include <fcntl.h>
#include <future>
#include <sys/file.h>
#include <sys/wait.h>
#include <system_error>
#include <thread>
#include <unistd.h>

namespace testsupport {

// Another process that takes a lock file's flock and then stops, as a run
// suspended with Ctrl+Z does, holding the lock until the object kills it.
class StoppedLockHolder {
public:
    explicit StoppedLockHolder(const QString& lockPath) : StoppedLockHolder(lockPath, OnRequest{}) { take(); }

    // A holder that takes the lock only when take() is called, from any
    // thread. It is forked at once: a child forked while a thread of this
    // process held the lock would keep that thread's turn through the
    // descriptor it inherits, and wait on itself for ever.
    struct OnRequest {};
    StoppedLockHolder(const QString& lockPath, OnRequest)
    {
        const QByteArray path = QFile::encodeName(lockPath);
        int go[2];
        int ready[2];
        if (::pipe2(go, O_CLOEXEC) != 0 || ::pipe2(ready, O_CLOEXEC) != 0)
            throw std::system_error(errno, std::generic_category(), "pipe");
        m_pid = ::fork();
        if (m_pid == 0) {
            // Only calls that are safe in the child of a process with threads.
            ::close(go[1]);
            char request = 0;
            if (::read(go[0], &request, 1) != 1)
                ::_exit(0);
            const int fd = ::open(path.constData(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
            const char taken = fd >= 0 && ::flock(fd, LOCK_EX) == 0 ? 1 : 0;
            (void)!::write(ready[1], &taken, 1);
            ::raise(SIGSTOP);
            ::pause();
            ::_exit(0);
        }
        ::close(go[0]);
        ::close(ready[1]);
        m_go = go[1];
        m_ready = ready[0];
    }
    ~StoppedLockHolder()
    {
        release();
        for (const int fd : {m_go, m_ready})
            if (fd >= 0)
                ::close(fd);
    }
    StoppedLockHolder(const StoppedLockHolder&) = delete;
    StoppedLockHolder& operator=(const StoppedLockHolder&) = delete;

    // Has the other process take the lock and stop; whether it holds it.
    bool take()
    {
        char taken = 0;
        m_holds = m_pid > 0 && ::write(m_go, "x", 1) == 1 && ::read(m_ready, &taken, 1) == 1 && taken == 1;
        return m_holds;
    }
    bool holds() const { return m_holds; }
    void release()
    {
        if (m_pid <= 0)
            return;
        ::kill(m_pid, SIGKILL);
        ::waitpid(m_pid, nullptr, 0);
        m_pid = -1;
    }

private:
    pid_t m_pid = -1;
    int m_go = -1;
    int m_ready = -1;
    std::atomic<bool> m_holds = false;
};

// Runs `work` here while a watcher waits; should it still be running after a
// minute, the watcher kills the holder, so that a wait without end fails the
// test instead of holding the whole run.
template<typename Work>
void runAgainstStoppedHolder(StoppedLockHolder& holder, Work work)
{
    std::promise<void> done;
    std::thread watcher([&holder, finished = done.get_future()] {
        if (finished.wait_for(std::chrono::minutes(1)) != std::future_status::ready) {
            ADD_FAILURE() << "still waiting for a lock held by a stopped process";
            holder.release();
        }
    });
    work();
    done.set_value();
    watcher.join();
}

} // namespace testsupport
