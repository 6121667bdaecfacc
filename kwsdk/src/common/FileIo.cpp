/*
 * POSIX helpers for the SDK's file work: bounded reads of regular files, opening folders without
 * following symbolic links, atomic file replacement and random bytes. Reads go through
 * openRegularFile, which checks the opened descriptor, never the path, before readRegularFile
 * fills a string under a size cap. Folder opening works in one of two ways. Below a base chosen by
 * storedFolderBase, openFolderBeneath walks and optionally creates components without following
 * links. Otherwise, openFolderWithoutLinks uses openat2 and falls back to a walk one component at
 * a time. writeFileAtomically uses randomBytes to name its temporary file.
 */
#include "FileIo.h"

#include <fcntl.h>
#include <linux/openat2.h>

#include <cstdlib>
#include <sys/random.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <cerrno>

namespace kwsdk {

void UniqueFd::reset(int fd)
{
    // The old descriptor is closed before the new one is taken, so a UniqueFd never owns two.
    if (m_fd >= 0)
        ::close(m_fd);
    m_fd = fd;
}

PathParts splitPath(const std::string& path)
{
    // Examples: "a" gives {".", "a"}, "/a" gives {"/", "a"}, "/x/y" gives {"/x", "y"}, and "x/"
    // gives {"x", ""}.
    const auto slash = path.find_last_of('/');
    if (slash == std::string::npos)
        return {".", path};
    if (slash == 0)
        return {"/", path.substr(1)};
    return {path.substr(0, slash), path.substr(slash + 1)};
}

bool isPlainName(const std::string& name)
{
    // The name must be exactly one path component. A NUL would silently cut the name short once it
    // is passed as a C string.
    return !name.empty() && name != "." && name != ".." && name.find('/') == std::string::npos
        && name.find('\0') == std::string::npos;
}

bool writeAll(int fd, const void* data, size_t size)
{
    const auto* bytes = static_cast<const char*>(data);
    while (size > 0) {
        // Short writes are continued from where they stopped. An EINTR retries; any other error
        // returns false with errno left set.
        const ssize_t written = ::write(fd, bytes, size);
        if (written < 0) {
            if (errno == EINTR)
                continue;
            return false;
        }
        bytes += written;
        size -= static_cast<size_t>(written);
    }
    return true;
}

bool readAll(int fd, std::string& contents, size_t limit)
{
    contents.clear();
    char buffer[65536];
    for (;;) {
        const ssize_t count = ::read(fd, buffer, sizeof buffer);
        if (count < 0) {
            if (errno == EINTR)
                continue;
            return false;
        }
        if (count == 0)
            return true;
        // The cap is checked before appending. Exactly limit bytes succeeds, but with a limit of
        // 100 a 150-byte read fails with EFBIG, leaving the earlier chunks in contents.
        if (contents.size() + static_cast<size_t>(count) > limit) {
            errno = EFBIG;
            return false;
        }
        contents.append(buffer, static_cast<size_t>(count));
    }
}

int openForReading(int folderFd, const char* name, int extraFlags)
{
    const int flags = O_RDONLY | O_NONBLOCK | O_CLOEXEC | extraFlags;
    // O_NONBLOCK keeps the open of a FIFO from blocking. O_NOATIME is refused with EPERM for files
    // the caller does not own, hence the retry without it.
    const int fd = ::openat(folderFd, name, flags | O_NOATIME);
    if (fd >= 0 || errno != EPERM)
        return fd;
    return ::openat(folderFd, name, flags);
}

RegularFile openRegularFile(int folderFd, const std::string& name, uint64_t limit, bool followLinks)
{
    RegularFile file;
    // With O_NOFOLLOW, a link as the last component fails with ELOOP, reported below as
    // linkRefused.
    file.fd.reset(openForReading(folderFd, name.c_str(), followLinks ? 0 : O_NOFOLLOW));
    if (!file.fd.valid()) {
        file.failure = errno == ENOENT ? ReadFailure::notFound
            : errno == ELOOP           ? ReadFailure::linkRefused
                                       : ReadFailure::io;
        return file;
    }
    // fstat on the open descriptor checks the very file that will be read, not whatever the name
    // points at later.
    if (::fstat(file.fd.get(), &file.status) != 0)
        file.failure = ReadFailure::io;
    else if (!S_ISREG(file.status.st_mode))
        file.failure = ReadFailure::notRegular;
    else if (uint64_t(file.status.st_size) > limit)
        file.failure = ReadFailure::tooLarge;
    // On any failure the descriptor is closed, so callers get either a valid fd or a reason, never
    // both.
    if (file.failure != ReadFailure::none)
        file.fd.reset();
    return file;
}

ReadFailure readRegularFile(int folderFd, const std::string& name, size_t limit, bool followLinks,
                            std::string& contents)
{
    RegularFile file = openRegularFile(folderFd, name, limit, followLinks);
    if (file.failure != ReadFailure::none)
        return file.failure;
    // readAll's own cap also catches a file that grew after fstat reported its size.
    if (!readAll(file.fd.get(), contents, limit))
        return errno == EFBIG ? ReadFailure::tooLarge : ReadFailure::io;
    return ReadFailure::none;
}

namespace {

// The slow way, for kernels without openat2 and paths longer than it takes.
UniqueFd openFolderComponentwise(const std::string& folder)
{
    // Relative paths start from the working folder. Each component is opened with O_NOFOLLOW, and
    // empty or "." components (as in "a//./b") are skipped.
    UniqueFd current(::open(folder.empty() || folder[0] != '/' ? "." : "/", O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    size_t start = 0;
    while (current.valid() && start < folder.size()) {
        size_t end = folder.find('/', start);
        if (end == std::string::npos)
            end = folder.size();
        const std::string component = folder.substr(start, end - start);
        start = end + 1;
        if (component.empty() || component == ".")
            continue;
        const int next = ::openat(current.get(), component.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
        if (next < 0) {
            // O_DIRECTORY turns a link's ELOOP into ENOTDIR: say which it was.
            struct stat status {};
            const int error = errno;
            const bool isLink = error == ENOTDIR
                && ::fstatat(current.get(), component.c_str(), &status, AT_SYMLINK_NOFOLLOW) == 0
                && S_ISLNK(status.st_mode);
            current.reset();
            errno = isLink ? ELOOP : error;
            return current;
        }
        current.reset(next);
    }
    return current;
}

} // namespace

namespace {

bool isInside(const std::string& path, const std::string& folder)
{
    if (folder == "/")
        return !path.empty() && path[0] == '/';
    // "/home/u" contains itself and "/home/u/x", but not "/home/user".
    return path == folder || (path.size() > folder.size() && path.compare(0, folder.size(), folder) == 0
                              && path[folder.size()] == '/');
}

std::string withoutTrailingSlashes(std::string path)
{
    // "/a//" becomes "/a"; a lone "/" is kept.
    while (path.size() > 1 && path.back() == '/')
        path.pop_back();
    return path;
}

std::string environmentFolder(const char* variable)
{
    const char* value = std::getenv(variable);
    // Unset or relative values give an empty string, so they never become a base.
    return value && value[0] == '/' ? withoutTrailingSlashes(value) : std::string();
}

} // namespace

std::string storedFolderBase(const std::string& folder)
{
    const std::string home = environmentFolder("HOME");
    const auto base = [&](const char* variable, const char* belowHome) {
        const std::string value = environmentFolder(variable);
        // An XDG variable that is unset falls back to its usual place below HOME. With HOME unset
        // too, the base stays empty and never matches.
        if (!value.empty() || home.empty())
            return value;
        return home + "/" + belowHome;
    };
    const std::string bases[] = {base("XDG_DATA_HOME", ".local/share"), base("XDG_CONFIG_HOME", ".config"),
                                 base("XDG_STATE_HOME", ".local/state"), base("XDG_CACHE_HOME", ".cache"), home};
    std::string deepest;
    for (const std::string& candidate : bases) {
        // The longest containing base wins. With HOME=/home/u and no XDG variables,
        // /home/u/.local/share/app yields /home/u/.local/share rather than /home/u. If nothing
        // contains the folder, the result is empty.
        if (candidate.size() > deepest.size() && isInside(folder, candidate))
            deepest = candidate;
    }
    return deepest;
}

UniqueFd openFolderBeneath(const std::string& base, const std::string& folder, std::optional<mode_t> createMode,
                           int& error)
{
    error = 0;
    // A folder outside the base, or a relative or empty base, fails with EXDEV before anything is
    // opened.
    if (base.empty() || base[0] != '/' || !isInside(folder, base)) {
        error = EXDEV;
        return UniqueFd();
    }
    // The base itself is opened following links; only the components below it are held to
    // O_NOFOLLOW.
    UniqueFd current(::open(base.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (!current.valid()) {
        error = errno;
        return current;
    }
    // The start index skips the base and its slash: base "/home/u" (7 characters) starts at index
    // 8. A folder equal to the base opens just the base.
    size_t start = base == "/" ? 1 : base.size() + 1;
    while (start < folder.size()) {
        size_t end = folder.find('/', start);
        if (end == std::string::npos)
            end = folder.size();
        const std::string component = folder.substr(start, end - start);
        start = end + 1;
        if (component.empty() || component == ".")
            continue;
        if (component == "..") {
            // A ".." could climb back out of the base, so it is refused outright.
            error = EINVAL;
            return UniqueFd();
        }
        const int flags = O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC;
        int next = ::openat(current.get(), component.c_str(), flags);
        if (next < 0 && errno == ENOENT && createMode) {
            // EEXIST is accepted because another process may create the folder between the failed
            // open and mkdirat; the open is then retried.
            if (::mkdirat(current.get(), component.c_str(), *createMode) == 0 || errno == EEXIST)
                next = ::openat(current.get(), component.c_str(), flags);
        }
        if (next < 0) {
            // O_DIRECTORY turns a link's ELOOP into ENOTDIR: say which it was.
            struct stat status {};
            error = errno;
            if (error == ENOTDIR && ::fstatat(current.get(), component.c_str(), &status, AT_SYMLINK_NOFOLLOW) == 0
                && S_ISLNK(status.st_mode))
                error = ELOOP;
            return UniqueFd();
        }
        current.reset(next);
    }
    return current;
}

UniqueFd openFolderWithoutLinks(const std::string& folder)
{
    struct open_how how {};
    how.flags = O_RDONLY | O_DIRECTORY | O_CLOEXEC;
    how.resolve = RESOLVE_NO_SYMLINKS;
    // RESOLVE_NO_SYMLINKS rejects a link anywhere in the path, including the last component.
    const long fd = ::syscall(SYS_openat2, AT_FDCWD, folder.empty() ? "." : folder.c_str(), &how, sizeof how);
    if (fd >= 0)
        return UniqueFd(static_cast<int>(fd));
    // Only the listed errors lead to the componentwise walk. Any other error returns an invalid fd
    // with errno from openat2.
    if (errno != ENOSYS && errno != ENAMETOOLONG && errno != E2BIG && errno != EPERM)
        return UniqueFd();
    return openFolderComponentwise(folder);
}

bool writeFileAtomically(int folderFd, const std::string& name, const std::string& contents, mode_t mode)
{
    std::string suffix(8, '\0');
    uint8_t random[4];
    if (!randomBytes(random, sizeof random))
        return false;
    static const char digits[] = "0123456789abcdef";
    for (size_t i = 0; i < 4; ++i) {
        suffix[2 * i] = digits[random[i] >> 4];
        suffix[2 * i + 1] = digits[random[i] & 0x0f];
    }
    // For name "defs", the temporary is ".defs.<8 hex digits>.tmp", a hidden file in the same
    // folder so that renameat can replace within one file system.
    const std::string temporary = "." + name + "." + suffix + ".tmp";
    // O_EXCL fails on an existing file rather than reusing it, and O_NOFOLLOW refuses a link
    // planted under the temporary name.
    UniqueFd fd(::openat(folderFd, temporary.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, mode));
    if (!fd.valid())
        return false;
    // fsync comes before the rename, so the new name never points at content that is not yet on
    // disk.
    if (!writeAll(fd.get(), contents.data(), contents.size()) || ::fsync(fd.get()) != 0) {
        ::unlinkat(folderFd, temporary.c_str(), 0);
        return false;
    }
    fd.reset();
    // The rename replaces any existing target in one step, so readers see either the old file or
    // the new one. On failure the temporary file is removed.
    if (::renameat(folderFd, temporary.c_str(), folderFd, name.c_str()) != 0) {
        ::unlinkat(folderFd, temporary.c_str(), 0);
        return false;
    }
    return true;
}

bool randomBytes(void* buffer, size_t size)
{
    auto* bytes = static_cast<char*>(buffer);
    while (size > 0) {
        // Partial results are continued and EINTR is retried, so success means the whole buffer is
        // filled.
        const ssize_t count = ::getrandom(bytes, size, 0);
        if (count < 0) {
            if (errno == EINTR)
                continue;
            return false;
        }
        bytes += count;
        size -= static_cast<size_t>(count);
    }
    return true;
}

} // namespace kwsdk
