#include "platform/SafeRemoval.h"

#include "platform/FileTreeWalker.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <vector>

namespace platform {

SafeRemoval::SafeRemoval(InvalidNameReporter reporter)
    : m_reporter(std::move(reporter))
{
}

int SafeRemoval::removeItem(const std::string& path) const
{
    const size_t slash = path.find_last_of('/');
    if (path.empty() || path.front() != '/' || slash == std::string::npos || slash + 1 == path.size())
        return EINVAL;
    const std::string folder = slash == 0 ? std::string("/") : path.substr(0, slash);
    const std::string name = path.substr(slash + 1);
    if (name == "." || name == "..")
        return EINVAL;
    const int parentFd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (parentFd < 0)
        return errno;
    const int result = removeEntry(parentFd, name, path);
    ::close(parentFd);
    return result;
}

int SafeRemoval::removeEntry(int parentFd, const std::string& name, const std::string& path) const
{
    if (!isValidUtf8(name)) {
        if (m_reporter)
            m_reporter(path);
        return EILSEQ;
    }
    struct stat status {};
    if (::fstatat(parentFd, name.c_str(), &status, AT_SYMLINK_NOFOLLOW) != 0)
        return errno;
    if (!S_ISDIR(status.st_mode))
        return ::unlinkat(parentFd, name.c_str(), 0) == 0 ? 0 : errno;
    const int folderFd = ::openat(parentFd, name.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    if (folderFd < 0)
        return errno;
    removeFolderContents(folderFd, path);
    ::close(folderFd);
    return ::unlinkat(parentFd, name.c_str(), AT_REMOVEDIR) == 0 ? 0 : errno;
}

int SafeRemoval::removeFolderContents(int folderFd, const std::string& folderPath) const
{
    const int streamFd = ::dup(folderFd);
    DIR* stream = streamFd >= 0 ? ::fdopendir(streamFd) : nullptr;
    if (!stream) {
        if (streamFd >= 0)
            ::close(streamFd);
        return errno;
    }
    std::vector<std::string> names;
    while (const dirent* item = ::readdir(stream)) {
        const std::string name(item->d_name);
        if (name != "." && name != "..")
            names.push_back(name);
    }
    ::closedir(stream);
    int firstError = 0;
    for (const std::string& name : names) {
        const int result = removeEntry(folderFd, name, folderPath + "/" + name);
        if (result != 0 && firstError == 0)
            firstError = result;
    }
    return firstError;
}

} // namespace platform
