#include "platform/ExclusiveFileLock.h"

#include <QFile>

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <cerrno>
#include <system_error>

namespace platform {

ExclusiveFileLock::ExclusiveFileLock(const QString& lockFilePath)
{
    const QByteArray path = QFile::encodeName(lockFilePath);
    m_fd = ::open(path.constData(), O_RDWR | O_CREAT | O_NOFOLLOW | O_CLOEXEC, 0600);
    if (m_fd < 0)
        throw std::system_error(errno, std::generic_category(), "cannot open the lock file " + path.toStdString());
    while (::flock(m_fd, LOCK_EX) != 0) {
        if (errno == EINTR)
            continue;
        const int error = errno;
        ::close(m_fd);
        throw std::system_error(error, std::generic_category(), "cannot lock " + path.toStdString());
    }
}

ExclusiveFileLock::~ExclusiveFileLock()
{
    // Closing the descriptor lets go of the lock.
    ::close(m_fd);
}

} // namespace platform
