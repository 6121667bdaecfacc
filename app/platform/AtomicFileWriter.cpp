#include "platform/AtomicFileWriter.h"

#include "platform/StoredFolder.h"
#include "platform/SystemError.h"

#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>

#include <algorithm>
#include <cerrno>
#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <system_error>
#include <unistd.h>
#include <vector>

namespace platform {
namespace {

constexpr int temporaryNameAttempts = 16;

// Closes a descriptor when the scope ends, so every early exit releases it.
class Descriptor {
public:
    explicit Descriptor(int fd) : m_fd(fd) {}
    ~Descriptor()
    {
        if (m_fd >= 0)
            ::close(m_fd);
    }
    Descriptor(const Descriptor&) = delete;
    Descriptor& operator=(const Descriptor&) = delete;
    int get() const { return m_fd; }
    // Closes now and reports the result: on some file systems close() is
    // where a delayed write error shows.
    int close()
    {
        const int result = ::close(m_fd);
        m_fd = -1;
        return result;
    }

private:
    int m_fd;
};

// A hidden name beside the target, unlikely to be taken and never reused.
QByteArray temporaryName(const QByteArray& name)
{
    const quint64 random = QRandomGenerator::system()->generate64();
    return '.' + name + '.' + QByteArray::number(random, 36) + ".tmp";
}

// Whether `entry` is a name temporaryName() gives for `name`.
bool isTemporaryNameOf(const QByteArray& entry, const QByteArray& name)
{
    const QByteArray prefix = '.' + name + '.';
    const QByteArray suffix = ".tmp";
    if (!entry.startsWith(prefix) || !entry.endsWith(suffix) || entry.size() <= prefix.size() + suffix.size())
        return false;
    const QByteArray random = entry.mid(prefix.size(), entry.size() - prefix.size() - suffix.size());
    return std::all_of(random.begin(), random.end(),
                       [](char c) { return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'z'); });
}

void writeAll(int fd, const QByteArray& contents, const QString& path)
{
    qsizetype written = 0;
    while (written < contents.size()) {
        const ssize_t count = ::write(fd, contents.constData() + written, static_cast<size_t>(contents.size() - written));
        if (count < 0 && errno == EINTR)
            continue;
        if (count < 0)
            throwSystemError(errno, "write", path);
        written += count;
    }
}

// The permission bits of the regular file now at `name`; nothing for a link,
// anything else or no entry, whose bits mean nothing for the new file.
std::optional<mode_t> permissionsOfRegularFile(int folder, const QByteArray& name)
{
    struct stat info {};
    if (::fstatat(folder, name.constData(), &info, AT_SYMLINK_NOFOLLOW) != 0 || !S_ISREG(info.st_mode))
        return std::nullopt;
    return info.st_mode & 07777;
}

} // namespace

void writeFileAtomically(const QString& path, const QByteArray& contents, std::optional<mode_t> mode,
                         const std::optional<QString>& base)
{
    const QFileInfo target(path);
    const QByteArray name = QFile::encodeName(target.fileName());
    if (name.isEmpty())
        throwSystemError(EINVAL, "write", path);

    // A link in place of the folder, or of one above it below its XDG base,
    // would put the file somewhere else: the folder is opened without one.
    Descriptor folder(base ? openStoredFolder(target.path(), *base) : openStoredFolder(target.path()));

    QByteArray temporary;
    int fd = -1;
    for (int attempt = 0; attempt < temporaryNameAttempts && fd < 0; ++attempt) {
        temporary = temporaryName(name);
        fd = ::openat(folder.get(), temporary.constData(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC,
                      mode.value_or(0666));
        if (fd < 0 && errno != EEXIST)
            throwSystemError(errno, "create a temporary file for", path);
    }
    if (fd < 0)
        throwSystemError(EEXIST, "create a temporary file for", path);

    Descriptor file(fd);
    try {
        // The creation mode is masked by the umask; a private file must be
        // exactly what was asked, and a replaced file keeps the permissions
        // its owner gave it.
        const std::optional<mode_t> permissions = mode ? mode : permissionsOfRegularFile(folder.get(), name);
        if (permissions && ::fchmod(file.get(), *permissions) != 0)
            throwSystemError(errno, "set the permissions of", path);
        writeAll(file.get(), contents, path);
        if (::fsync(file.get()) != 0)
            throwSystemError(errno, "flush", path);
        if (file.close() != 0)
            throwSystemError(errno, "close", path);
        if (::renameat(folder.get(), temporary.constData(), folder.get(), name.constData()) != 0)
            throwSystemError(errno, "replace", path);
    } catch (...) {
        ::unlinkat(folder.get(), temporary.constData(), 0);
        throw;
    }
    // The rename itself is durable only once the folder is flushed. The new
    // contents are in place either way, so a failure here is not an error.
    ::fsync(folder.get());
}

int removeLeftoverTemporaryFiles(const QString& path, const std::optional<QString>& base)
{
    const QFileInfo target(path);
    const QByteArray name = QFile::encodeName(target.fileName());
    int folderFd = -1;
    try {
        folderFd = base ? openStoredFolder(target.path(), *base) : openStoredFolder(target.path());
    } catch (const std::system_error&) {
        return 0;
    }
    Descriptor folder(folderFd);
    // The listing gets a descriptor of its own: closedir() closes it.
    const int listingFd = ::dup(folder.get());
    if (listingFd < 0)
        return 0;
    DIR* listing = ::fdopendir(listingFd);
    if (!listing) {
        ::close(listingFd);
        return 0;
    }
    std::vector<QByteArray> leftovers;
    while (const dirent* entry = ::readdir(listing)) {
        if (isTemporaryNameOf(QByteArray(entry->d_name), name))
            leftovers.emplace_back(entry->d_name);
    }
    ::closedir(listing);
    int removed = 0;
    for (const QByteArray& leftover : leftovers) {
        if (::unlinkat(folder.get(), leftover.constData(), 0) == 0)
            ++removed;
    }
    return removed;
}

} // namespace platform
