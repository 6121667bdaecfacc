#include "cleanup/HomeFolderCheck.h"

#include "cleanup/ScanExclusions.h"
#include "cleanup/UnusableHomeError.h"
#include "platform/FileTreeWalker.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>

namespace {

std::optional<std::string> systemFolderInside(const std::string& folder)
{
    if (folder == "/")
        return std::string("it is the root folder");
    for (const QString& prefix : ScanExclusions::excludedPathPrefixes()) {
        const std::string system = prefix.toStdString();
        if (platform::isPathInside(system, folder))
            return "it holds the system folder " + system;
    }
    return std::nullopt;
}

} // namespace

std::optional<std::string> unusableHomeReason(const std::string& home)
{
    const auto refuse = [&home](const std::string& why) {
        return "The home folder \"" + home + "\" cannot be scanned or cleaned: " + why + ".";
    };
    if (home.empty() || home.front() != '/')
        return refuse("it is not an absolute path");
    if (const auto why = systemFolderInside(home))
        return refuse(*why);
    char resolved[PATH_MAX];
    if (!::realpath(home.c_str(), resolved))
        return refuse(std::string("it cannot be opened (") + std::strerror(errno) + ")");
    if (const auto why = systemFolderInside(resolved))
        return refuse(*why + " (it resolves to " + resolved + ")");
    struct stat status {};
    if (::stat(resolved, &status) != 0)
        return refuse(std::string("it cannot be opened (") + std::strerror(errno) + ")");
    if (!S_ISDIR(status.st_mode))
        return refuse("it is not a folder");
    if (status.st_uid != ::geteuid())
        return refuse("it belongs to another user");
    return std::nullopt;
}

void requireUsableHome(const std::string& home)
{
    if (const auto reason = unusableHomeReason(home))
        throw UnusableHomeError(*reason);
}

std::string trustedBaseOf(const std::string& folder, const std::string& home)
{
    return platform::isPathInside(folder, home) ? home : std::string("/");
}
