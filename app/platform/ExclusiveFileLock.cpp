#include "platform/ExclusiveFileLock.h"

#include "platform/SystemError.h"

#include <QFile>

#include <atomic>
#include <cerrno>
#include <csignal>
#include <ctime>
#include <fcntl.h>
#include <mutex>
#include <pthread.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <system_error>
#include <unistd.h>

namespace platform {

namespace {

constexpr std::chrono::milliseconds standardLongestWait{10'000};
// 0: the standard wait.
std::atomic<std::int64_t> configuredLongestWait{0};

// A waiter whose first wake-up came just before it went to sleep is woken
// again this often, so it never sleeps past its time by more than this.
constexpr std::chrono::milliseconds wakeInterval{50};

int wakeSignal()
{
    return SIGRTMIN + 5;
}

void ignoreWake(int) {}

void installWakeHandler()
{
    static std::once_flag once;
    std::call_once(once, [] {
        struct sigaction action {};
        action.sa_handler = ignoreWake;
        sigemptyset(&action.sa_mask);
        action.sa_flags = 0;  // no SA_RESTART: the waiting flock() returns EINTR
        ::sigaction(wakeSignal(), &action, nullptr);
    });
}

struct timespec timespecOf(std::chrono::milliseconds duration)
{
    return {time_t(duration.count() / 1000), long(duration.count() % 1000) * 1'000'000L};
}

// Sends the calling thread the wake signal once `after` has passed, then
// every wakeInterval, while the object lives.
class WakeTimer {
public:
    explicit WakeTimer(std::chrono::milliseconds after)
    {
        installWakeHandler();
        sigset_t wake;
        sigemptyset(&wake);
        sigaddset(&wake, wakeSignal());
        ::pthread_sigmask(SIG_UNBLOCK, &wake, &m_previousMask);
        struct sigevent event {};
        event.sigev_notify = SIGEV_THREAD_ID;
        event.sigev_signo = wakeSignal();
        event._sigev_un._tid = ::gettid();  // sigev_notify_thread_id, which this C library does not name
        m_armed = ::timer_create(CLOCK_MONOTONIC, &event, &m_timer) == 0;
        if (!m_armed)
            return;
        const struct itimerspec schedule {
            timespecOf(wakeInterval), timespecOf(std::max(after, std::chrono::milliseconds(1)))
        };
        ::timer_settime(m_timer, 0, &schedule, nullptr);
    }
    ~WakeTimer()
    {
        if (m_armed)
            ::timer_delete(m_timer);
        ::pthread_sigmask(SIG_SETMASK, &m_previousMask, nullptr);
    }
    WakeTimer(const WakeTimer&) = delete;
    WakeTimer& operator=(const WakeTimer&) = delete;

    bool isArmed() const { return m_armed; }

private:
    timer_t m_timer{};
    bool m_armed = false;
    sigset_t m_previousMask{};
};

[[noreturn]] void throwHeldElsewhere(std::chrono::milliseconds waited, const QString& lockPath)
{
    throw std::system_error(ETIMEDOUT, std::generic_category(),
                            "the lock file " + lockPath.toStdString() + " was held elsewhere for "
                                + QString::number(double(waited.count()) / 1000.0).toStdString()
                                + " s, so nothing was changed");
}

// Waits for the lock on `fd` until `longestWait` has passed; 0 or an errno.
int lockWithin(int fd, std::chrono::milliseconds longestWait)
{
    if (::flock(fd, LOCK_EX | LOCK_NB) == 0)
        return 0;
    if (errno != EWOULDBLOCK)
        return errno;
    const auto deadline = std::chrono::steady_clock::now() + longestWait;
    if (longestWait <= std::chrono::milliseconds(0))
        return ETIMEDOUT;
    const WakeTimer timer(longestWait);
    while (true) {
        const int result = timer.isArmed() ? ::flock(fd, LOCK_EX) : ::flock(fd, LOCK_EX | LOCK_NB);
        if (result == 0)
            return 0;
        if (errno != EINTR && errno != EWOULDBLOCK)
            return errno;
        if (std::chrono::steady_clock::now() >= deadline)
            return ETIMEDOUT;
        if (!timer.isArmed()) {
            const struct timespec pause = timespecOf(wakeInterval);
            ::nanosleep(&pause, nullptr);
        }
    }
}

} // namespace

ExclusiveFileLock::ExclusiveFileLock(const QString& lockPath)
    : ExclusiveFileLock(lockPath, defaultLongestWait())
{
}

ExclusiveFileLock::ExclusiveFileLock(const QString& lockPath, std::chrono::milliseconds longestWait)
{
    const QByteArray path = QFile::encodeName(lockPath);
    // O_NONBLOCK: a FIFO put at the name must not hold the open.
    m_fd = ::open(path.constData(), O_RDWR | O_CREAT | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC, 0600);
    if (m_fd < 0)
        throwSystemError(errno, "open the lock file", lockPath);
    struct stat info {};
    if (::fstat(m_fd, &info) != 0 || !S_ISREG(info.st_mode)) {
        ::close(m_fd);
        throwSystemError(EINVAL, "lock: not a regular file:", lockPath);
    }
    const int error = lockWithin(m_fd, longestWait);
    if (error == 0)
        return;
    ::close(m_fd);
    if (error == ETIMEDOUT)
        throwHeldElsewhere(longestWait, lockPath);
    throwSystemError(error, "lock", lockPath);
}

ExclusiveFileLock::~ExclusiveFileLock()
{
    // Closing the descriptor releases the lock.
    ::close(m_fd);
}

std::chrono::milliseconds ExclusiveFileLock::defaultLongestWait()
{
    const std::int64_t configured = configuredLongestWait.load();
    return configured > 0 ? std::chrono::milliseconds(configured) : standardLongestWait;
}

void ExclusiveFileLock::setDefaultLongestWait(std::chrono::milliseconds wait)
{
    configuredLongestWait.store(wait.count());
}

} // namespace platform
