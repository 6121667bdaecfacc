#pragma once

#include <sys/types.h>

#include <cstdint>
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

// Loops over short reads and writes; false on an error.
bool writeAll(int fd, const void* data, size_t size);
bool readAll(int fd, std::string& contents, size_t limit);

// Writes `contents` to `name` inside the folder `folderFd` atomically: a
// temporary file in the same folder, flushed, then renamed over the name.
bool writeFileAtomically(int folderFd, const std::string& name, const std::string& contents, mode_t mode);

// Random bytes from the kernel.
bool randomBytes(void* buffer, size_t size);

} // namespace kwsdk
