#include "platform/ExclusiveFileLock.h"

#include "platform/SystemError.h"

#include <QFile>

#include <cerrno>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <system_error>
#include <unistd.h>

namespace platform {
ExclusiveFileLock::ExclusiveFileLock(const QString& lockPath)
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
    int result = 0;
    do
        result = ::flock(m_fd, LOCK_EX);
    while (result != 0 && errno == EINTR);
    if (result != 0) {
        const int error = errno;
        ::close(m_fd);
        throwSystemError(error, "lock", lockPath);
    }
}

ExclusiveFileLock::~ExclusiveFileLock()
{
    // Closing the descriptor releases the lock.
    ::close(m_fd);
}

} // namespace platform
