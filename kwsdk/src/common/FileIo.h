#pragma once

#include <sys/stat.h>
#include <sys/types.h>

#include <cstdint>
#include <optional>
#include <string>

namespace kwsdk {

// A file descriptor closed when it goes out of scope.
class UniqueFd {
public:
    UniqueFd() = default;
    explicit UniqueFd(int fd) : m_fd(fd) {}
    ~UniqueFd() { reset(); }
    UniqueFd(UniqueFd&& other) noexcept : m_fd(other.release()) {}
    UniqueFd& operator=(UniqueFd&& other) noexcept
    {
        if (this != &other)
            reset(other.release());
        return *this;
    }
    UniqueFd(const UniqueFd&) = delete;
    UniqueFd& operator=(const UniqueFd&) = delete;

    int get() const { return m_fd; }
    bool valid() const { return m_fd >= 0; }
    int release()
    {
        const int fd = m_fd;
        m_fd = -1;
        return fd;
    }
    void reset(int fd = -1);

private:
    int m_fd = -1;
};

// The folder part and the last component of an absolute or relative path
// ("/a/b" gives "/a" and "b"; "b" gives "." and "b").
struct PathParts {
    std::string folder;
    std::string name;
};
PathParts splitPath(const std::string& path);

// A name that stands for one entry inside a folder: not empty, not "." or
// "..", no slash.
bool isPlainName(const std::string& name);

// Loops over short reads and writes; false on an error (EFBIG in errno when
// the content goes past `limit`).
bool writeAll(int fd, const void* data, size_t size);
bool readAll(int fd, std::string& contents, size_t limit);

// Opens `name` (relative to `folderFd`, or AT_FDCWD) for reading without
// changing its access time where the kernel allows it: O_NOATIME needs the
// caller to own the file, so EPERM retries without it. O_NONBLOCK keeps a
// FIFO from stalling the open; `extraFlags` adds O_NOFOLLOW and the like.
int openForReading(int folderFd, const char* name, int extraFlags);

// Why a file from outside could not be read.
enum class ReadFailure {
    none,
    notFound,
    notRegular, // a FIFO, device, folder or socket: never read
    tooLarge,
    linkRefused,
    io,
};

// A file from outside opened for reading: a regular file, checked before a
// single byte is read, and no larger than `limit` at that moment. The open
// never blocks, and the access time stays as it was.
struct RegularFile {
    UniqueFd fd;
    struct stat status {};
    ReadFailure failure = ReadFailure::none;
};
RegularFile openRegularFile(int folderFd, const std::string& name, uint64_t limit, bool followLinks);

// The whole content of such a file, at most `limit` bytes (a file that grows
// past it while it is read fails as too large).
ReadFailure readRegularFile(int folderFd, const std::string& name, size_t limit, bool followLinks,
                            std::string& contents);

// Opens a folder resolving every component without following a single
// symbolic link (openat2 with RESOLVE_NO_SYMLINKS, or component by component
// with O_NOFOLLOW where openat2 is missing or the path is too long for it).
// A link anywhere on the way fails with ELOOP in errno.
UniqueFd openFolderWithoutLinks(const std::string& folder);

// The engine's own folders (definitions, quarantine) lie below one of the
// user's XDG base folders: the deepest of $XDG_DATA_HOME, $XDG_CONFIG_HOME,
// $XDG_STATE_HOME, $XDG_CACHE_HOME (their defaults below $HOME when unset or
// relative) and $HOME that holds the absolute `folder`; empty outside them
// all. The base is trusted as named; below it no link is followed. A folder
// outside them is one the caller chose on purpose, and is opened as named.
std::string storedFolderBase(const std::string& folder);

// Opens the absolute `folder` inside `base` one component at a time from
// `base` down with O_NOFOLLOW; with `createMode`, a missing folder on the way
// is made (mkdirat) and opened the same way. An invalid descriptor, with
// `error` set (ELOOP for a link on the way, EXDEV outside `base`), on failure.
UniqueFd openFolderBeneath(const std::string& base, const std::string& folder, std::optional<mode_t> createMode,
                           int& error);

// Writes `contents` to `name` inside the folder `folderFd` atomically: a
// temporary file in the same folder, flushed, then renamed over the name.
bool writeFileAtomically(int folderFd, const std::string& name, const std::string& contents, mode_t mode);

// Random bytes from the kernel.
bool randomBytes(void* buffer, size_t size);

} // namespace kwsdk
