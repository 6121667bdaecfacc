/*
 * Acts on an entry by name relative to a folder descriptor opened with O_NOFOLLOW, so a linked
 * folder fails to open and the named entry itself is acted on. FolderHandle owns that descriptor
 * and closes it on scope exit. isPlainName keeps names to one component, and failures become
 * std::system_error through throwSystemError.
 */
#include "platform/NoFollowFileOperations.h"

#include "platform/SystemError.h"

#include <QFile>
#include <QRandomGenerator>

#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <system_error>
#include <unistd.h>

namespace platform {
namespace {

class FolderHandle {
public:
    explicit FolderHandle(const QString& folder)
        : m_fd(::open(QFile::encodeName(folder).constData(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC))
    {
    }
    ~FolderHandle()
    {
        if (m_fd >= 0)
            ::close(m_fd);
    }
    FolderHandle(const FolderHandle&) = delete;
    FolderHandle& operator=(const FolderHandle&) = delete;
    int fd() const { return m_fd; }

private:
    int m_fd;
};

// Rejects empty, ".", "..", and any name containing a slash, so the name cannot reach outside the
// opened folder.
bool isPlainName(const QString& name)
{
    return !name.isEmpty() && name != QLatin1String(".") && name != QLatin1String("..") && !name.contains(u'/');
}

} // namespace

void unlinkEntryNoFollow(const QString& folder, const QString& name)
{
    if (!isPlainName(name))
        throw std::system_error(EINVAL, std::generic_category(), "not a plain file name: " + name.toStdString());
    const FolderHandle handle(folder);
    if (handle.fd() < 0)
        throwSystemError(errno, "open", folder);
    // Flag 0 removes files and links only; a folder's name fails with an error.
    if (::unlinkat(handle.fd(), QFile::encodeName(name).constData(), 0) != 0)
        throwSystemError(errno, "unlink", folder + u'/' + name);
}

bool entryExists(const QString& folder, const QString& name)
{
    struct stat info {};
    // lstat describes a link itself, so a dangling link still counts as existing. This check goes
    // by joined path and does not vet the name.
    return ::lstat(QFile::encodeName(folder + u'/' + name).constData(), &info) == 0;
}

void replaceSymlinkAtomically(const QString& folder, const QString& name, const QString& target)
{
    if (!isPlainName(name))
        throw std::system_error(EINVAL, std::generic_category(), "not a plain file name: " + name.toStdString());
    const FolderHandle handle(folder);
    if (handle.fd() < 0)
        throwSystemError(errno, "open", folder);
    // A hidden name with eight random hex digits, such as .current.0a1b2c3d.tmp for current, so it
    // does not collide with the final name.
    const QByteArray temporary = QFile::encodeName(
        QStringLiteral(".%1.%2.tmp").arg(name).arg(QRandomGenerator::global()->generate(), 8, 16, QLatin1Char('0')));
    if (::symlinkat(QFile::encodeName(target).constData(), handle.fd(), temporary.constData()) != 0)
        throwSystemError(errno, "symlink", folder + u'/' + QFile::decodeName(temporary));
    // rename replaces an existing entry in one step, so a reader sees either the old link or the
    // new one, never neither.
    if (::renameat(handle.fd(), temporary.constData(), handle.fd(), QFile::encodeName(name).constData()) != 0) {
        // errno is saved because the cleanup unlinkat may overwrite it before the throw.
        const int error = errno;
        ::unlinkat(handle.fd(), temporary.constData(), 0);
        errno = error;
        throwSystemError(errno, "rename", folder + u'/' + name);
    }
}

bool removeFileEntry(int folderFd, const std::string& name)
{
    // Flag 0: a folder is left in place, and false is returned.
    return ::unlinkat(folderFd, name.c_str(), 0) == 0;
}

} // namespace platform
