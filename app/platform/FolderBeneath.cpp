#include "platform/FolderBeneath.h"

#include "platform/FileTreeWalker.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <string_view>

namespace platform {

int openFolderBeneath(const std::string& base, const std::string& path)
{
    if (base.empty() || base.front() != '/' || !isPathInside(path, base)) {
        errno = EXDEV;
        return -1;
    }
    // The folders on the way are opened for lookup only (O_PATH), which needs
    // search permission alone, as a path lookup would.
    int fd = ::open(base.c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0)
        return -1;
    std::string_view rest = std::string_view(path).substr(base == "/" ? 0 : base.size());
    while (!rest.empty()) {
        const std::size_t slash = rest.find('/');
        const std::string component(rest.substr(0, slash));
        rest = slash == std::string_view::npos ? std::string_view() : rest.substr(slash + 1);
        if (component.empty() || component == ".")
            continue;
        if (component == "..") {
            ::close(fd);
            errno = EINVAL;
            return -1;
        }
        const int next = ::openat(fd, component.c_str(), O_PATH | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
        const int error = errno;
        ::close(fd);
        if (next < 0) {
            errno = error;
            return -1;
        }
        fd = next;
    }
    const int folder = ::openat(fd, ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    const int error = errno;
    ::close(fd);
    errno = error;
    return folder;
}

} // namespace platform
