/*
 * Reads or opens files from outside the process in steps that must stay in this order. inspect
 * looks at the path with lstat or stat and refuses anything but a regular file within the cap. The
 * open is non-blocking and is followed by fstat to confirm the descriptor is the same device and
 * inode that was looked at. readRegularFile then reads in chunks up to one byte past the cap.
 * Every failure becomes a RegularFileRead carrying a kind and a log message built by the helpers
 * here.
 */
#include "platform/RegularFileReader.h"

#include <QFile>

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace platform {
namespace {

// Each read call asks for at most this much, so the buffer grows in steps and never exceeds the
// cap plus one byte.
constexpr qint64 readChunkBytes = 64 * 1024;

// Used only to word messages; a mode matching none of these tests reads as "not a regular file".
QString kindOfEntry(mode_t mode)
{
    if (S_ISFIFO(mode))
        return QStringLiteral("a FIFO");
    if (S_ISCHR(mode))
        return QStringLiteral("a character device");
    if (S_ISBLK(mode))
        return QStringLiteral("a block device");
    if (S_ISSOCK(mode))
        return QStringLiteral("a socket");
    if (S_ISDIR(mode))
        return QStringLiteral("a folder");
    if (S_ISLNK(mode))
        return QStringLiteral("a link");
    return QStringLiteral("not a regular file");
}

RegularFileRead systemFailure(const QString& path, int error)
{
    // ENOTDIR counts as missing too: a path that passes through something other than a folder
    // names no file.
    if (error == ENOENT || error == ENOTDIR)
        return RegularFileRead::failure(RegularFileRead::Failure::missing,
                                        QStringLiteral("%1 does not exist").arg(path));
    return RegularFileRead::failure(RegularFileRead::Failure::unreadable,
                                    QStringLiteral("cannot read %1: %2").arg(path, QString::fromLocal8Bit(std::strerror(error))));
}

RegularFileRead linkRefused(const QString& path)
{
    return RegularFileRead::failure(RegularFileRead::Failure::link,
                                    QStringLiteral("%1 is a link; the application never reads its own files through one")
                                        .arg(path));
}

RegularFileRead notRegular(const QString& path, mode_t mode)
{
    return RegularFileRead::failure(RegularFileRead::Failure::notRegularFile,
                                    QStringLiteral("%1 is %2, not a regular file").arg(path, kindOfEntry(mode)));
}

RegularFileRead tooLarge(const QString& path, qint64 maximumBytes)
{
    return RegularFileRead::failure(RegularFileRead::Failure::tooLarge,
                                    QStringLiteral("%1 is larger than %2 bytes").arg(path).arg(maximumBytes));
}

// The checks that need no descriptor. `info` receives what the path names.
RegularFileRead inspect(const QByteArray& nativePath, const QString& path, qint64 maximumBytes, LinkHandling links,
                        struct stat& info)
{
    const int result = links == LinkHandling::refuse ? ::lstat(nativePath.constData(), &info)
                                                     : ::stat(nativePath.constData(), &info);
    if (result != 0)
        return systemFailure(path, errno);
    // Only lstat, in refuse mode, can report a link; stat resolves it, so in follow mode a
    // dangling link fails above as missing.
    if (S_ISLNK(info.st_mode))
        return linkRefused(path);
    if (!S_ISREG(info.st_mode))
        return notRegular(path, info.st_mode);
    // A negative cap skips the size check, as openRegularFile uses it. Pseudo files report size 0
    // and always pass, which is why readRegularFile also counts the bytes it reads.
    if (maximumBytes >= 0 && info.st_size > maximumBytes)
        return tooLarge(path, maximumBytes);
    return RegularFileRead::success({});
}

bool sameFile(const struct stat& a, const struct stat& b)
{
    // Device and inode together identify a file; an inode number alone can repeat across file
    // systems.
    return a.st_dev == b.st_dev && a.st_ino == b.st_ino;
}

} // namespace

RegularFileRead RegularFileRead::success(QByteArray contents)
{
    RegularFileRead read;
    read.m_contents = std::move(contents);
    return read;
}

RegularFileRead RegularFileRead::failure(Failure failure, QString message)
{
    RegularFileRead read;
    read.m_failure = failure;
    read.m_message = std::move(message);
    return read;
}

std::optional<QByteArray> RegularFileRead::value() const
{
    if (!ok())
        return std::nullopt;
    return m_contents;
}

RegularFileRead inspectRegularFile(const QString& path, qint64 maximumBytes, LinkHandling links)
{
    struct stat info {};
    // The stat result is discarded; only the verdict is returned.
    return inspect(QFile::encodeName(path), path, maximumBytes, links, info);
}

int openRegularFile(const QString& path, LinkHandling links, RegularFileRead* error)
{
    const QByteArray nativePath = QFile::encodeName(path);
    struct stat looked {};
    // A cap of -1 skips the size check, because opening reads nothing.
    RegularFileRead checked = inspect(nativePath, path, -1, links, looked);
    if (!checked) {
        if (error)
            *error = std::move(checked);
        return -1;
    }
    // Non-blocking, so that an entry swapped for a FIFO after the look above
    // cannot hold the open; O_NOCTTY so that a terminal never becomes ours.
    const int flags = O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC | (links == LinkHandling::refuse ? O_NOFOLLOW : 0);
    const int fd = ::open(nativePath.constData(), flags);
    if (fd < 0) {
        const int openError = errno;
        if (error)
            *error = openError == ELOOP && links == LinkHandling::refuse ? linkRefused(path) : systemFailure(path, openError);
        return -1;
    }
    struct stat opened {};
    // If the entry was replaced between stat and open, the device or inode differs and the
    // descriptor is closed unused.
    if (::fstat(fd, &opened) != 0 || !S_ISREG(opened.st_mode) || !sameFile(looked, opened)) {
        const mode_t mode = opened.st_mode;
        ::close(fd);
        if (error)
            *error = S_ISREG(mode) || mode == 0
                ? RegularFileRead::failure(RegularFileRead::Failure::unreadable,
                                           QStringLiteral("%1 changed while it was opened").arg(path))
                : notRegular(path, mode);
        return -1;
    }
    return fd;
}

RegularFileRead readRegularFile(const QString& path, qint64 maximumBytes, LinkHandling links)
{
    // Starts as Failure::none; openRegularFile sets it on every path that returns -1.
    RegularFileRead failure;
    const int fd = openRegularFile(path, links, &failure);
    if (fd < 0)
        return failure;
    QByteArray contents;
    // One byte past the cap tells a file at the cap from one beyond it.
    while (contents.size() <= maximumBytes) {
        // With a cap of 100, the first request is min(65536, 101) = 101 bytes. If all 101 arrive
        // the loop stops and tooLarge is reported; if 100 arrive, the next request is 1 byte, and
        // a 0 return ends with success.
        const qint64 wanted = std::min<qint64>(readChunkBytes, maximumBytes + 1 - contents.size());
        const qsizetype before = contents.size();
        contents.resize(before + wanted);
        const ssize_t count = ::read(fd, contents.data() + before, static_cast<size_t>(wanted));
        // An interrupted read is retried after the buffer shrinks back, so no unread bytes remain
        // in it.
        if (count < 0 && errno == EINTR) {
            contents.resize(before);
            continue;
        }
        if (count < 0) {
            const int readError = errno;
            ::close(fd);
            return systemFailure(path, readError);
        }
        // The buffer is cut to what was actually read. A short read does not end the loop; only
        // end of file (a count of 0) or reaching cap plus one does.
        contents.resize(before + count);
        if (count == 0)
            break;
    }
    ::close(fd);
    if (contents.size() > maximumBytes)
        return tooLarge(path, maximumBytes);
    return RegularFileRead::success(std::move(contents));
}

} // namespace platform
