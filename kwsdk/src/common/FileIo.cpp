#include "FileIo.h"

#include <fcntl.h>
#include <sys/random.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

namespace kwsdk {

void UniqueFd::reset(int fd)
{
    if (m_fd >= 0)
        ::close(m_fd);
    m_fd = fd;
}

PathParts splitPath(const std::string& path)
{
    const auto slash = path.find_last_of('/');
    if (slash == std::string::npos)
        return {".", path};
    if (slash == 0)
        return {"/", path.substr(1)};
    return {path.substr(0, slash), path.substr(slash + 1)};
}

bool isPlainName(const std::string& name)
{
    return !name.empty() && name != "." && name != ".." && name.find('/') == std::string::npos
        && name.find('\0') == std::string::npos;
}

bool writeAll(int fd, const void* data, size_t size)
{
    const auto* bytes = static_cast<const char*>(data);
    while (size > 0) {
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
        if (contents.size() + static_cast<size_t>(count) > limit)
            return false;
        contents.append(buffer, static_cast<size_t>(count));
    }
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
    const std::string temporary = "." + name + "." + suffix + ".tmp";
    UniqueFd fd(::openat(folderFd, temporary.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, mode));
    if (!fd.valid())
        return false;
    if (!writeAll(fd.get(), contents.data(), contents.size()) || ::fsync(fd.get()) != 0) {
        ::unlinkat(folderFd, temporary.c_str(), 0);
        return false;
    }
    fd.reset();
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
