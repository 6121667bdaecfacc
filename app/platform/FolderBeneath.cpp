/*
 * Opens folders below a base by descending one component at a time with O_PATH and O_NOFOLLOW, so
 * no symbolic link below the base is followed. A single helper serves both public openers, which
 * differ only in whether a missing folder is made on the way. reachEntryBeneath splits off the
 * last name, opens its parent this way, and reads the entry's status relative to that folder,
 * which it hands back open.
 */
#include "platform/FolderBeneath.h"

#include "platform/FileTreeWalker.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <optional>
#include <string_view>

namespace platform {

namespace {

int walkBeneath(const std::string& base, const std::string& path, std::optional<mode_t> createMode)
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
    // With base "/home/u" and path "/home/u/a/b", rest is "/a/b"; its leading empty component is
    // skipped below. With base "/" the whole path is walked.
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
        int next = ::openat(fd, component.c_str(), O_PATH | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
        if (next < 0 && errno == ENOENT && createMode) {
            // EEXIST: made meanwhile by someone else, and opened below like
            // any folder, so a link made in its place is still refused.
            if (::mkdirat(fd, component.c_str(), *createMode) == 0 || errno == EEXIST)
                next = ::openat(fd, component.c_str(), O_PATH | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
        }
        // Saved before close() so the caller sees the open or mkdir error, not one from close.
        const int error = errno;
        ::close(fd);
        if (next < 0) {
            errno = error;
            return -1;
        }
        fd = next;
    }
    // An O_PATH descriptor cannot be read, so the final folder is reopened through "." as a
    // readable one.
    const int folder = ::openat(fd, ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    const int error = errno;
    ::close(fd);
    errno = error;
    return folder;
}

} // namespace

int openFolderBeneath(const std::string& base, const std::string& path)
{
    return walkBeneath(base, path, std::nullopt);
}

int openOrCreateFolderBeneath(const std::string& base, const std::string& path, mode_t mode)
{
    return walkBeneath(base, path, mode);
}

std::optional<EntryBeneath> reachEntryBeneath(const std::string& base, const std::string& path)
{
    const std::size_t slash = path.find_last_of('/');
    if (slash == std::string::npos || slash + 1 == path.size()) {
        errno = EINVAL;
        return std::nullopt;
    }
    // A slash at index 0, as in "/x", means the parent is the root folder.
    UniqueDescriptor folder(openFolderBeneath(base, slash == 0 ? std::string("/") : path.substr(0, slash)));
    if (!folder)
        return std::nullopt;
    std::string name = path.substr(slash + 1);
    const auto status = entryStatus(folder.get(), name);
    if (!status)
        return std::nullopt;
    return EntryBeneath{std::move(folder), std::move(name), *status};
}

} // namespace platform
