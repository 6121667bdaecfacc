#include "cleanup/HomeFolderCheck.h"

#include "cleanup/ScanExclusions.h"
#include "cleanup/UnusableHomeError.h"
#include "platform/EffectiveUser.h"
#include "platform/FileStatus.h"
#include "platform/FileTreeWalker.h"
#include "platform/HomeFolder.h"

#include <QByteArrayView>

#include <array>
#include <cerrno>
#include <cstring>
#include <string_view>

namespace {

// The top folders of the filesystem hierarchy: each belongs to the system or
// holds other folders, and none is anyone's home (root's own /root is one).
constexpr std::array<std::string_view, 21> hierarchyTopFolders = {
    "/bin", "/boot", "/dev", "/etc",  "/home", "/lib", "/lib32", "/lib64", "/libx32", "/media", "/mnt",
    "/opt", "/proc", "/run", "/sbin", "/snap", "/srv", "/sys",   "/tmp",   "/usr",    "/var"};

// Trees that hold only the system's configuration, programs and kernel views:
// nothing below them is a home. (Below /var and /tmp are real homes, such as
// /var/home/<user> and a test's temporary one.)
constexpr std::array<std::string_view, 13> systemTrees = {"/etc", "/usr",   "/boot",  "/proc", "/sys",
                                                          "/dev", "/run",   "/bin",   "/sbin", "/lib",
                                                          "/lib32", "/lib64", "/libx32"};

// Trees of the system's state and of added software (the package database,
// spools, logs, caches, mail, backups, /opt, /srv). Service accounts have
// their homes there (/var/lib/postgresql, /var/cache/man), so a folder in them
// is a home only when it is the running user's own in the user database.
constexpr std::array<std::string_view, 8> serviceTrees = {"/var/lib",  "/var/spool",   "/var/log", "/var/cache",
                                                          "/var/mail", "/var/backups", "/opt",     "/srv"};

bool isAccountHome(const std::string& folder)
{
    std::string account = platform::accountHomeFolderPath();
    while (account.size() > 1 && account.back() == '/')
        account.pop_back();
    if (folder == account)
        return true;
    const auto resolved = platform::resolvedPath(account);
    return resolved && *resolved == folder;
}

std::optional<std::string> systemFolderReason(const std::string& folder)
{
    if (folder == "/")
        return std::string("it is the root folder");
    for (const std::string_view top : hierarchyTopFolders) {
        if (folder == top)
            return "it is the system folder " + std::string(top);
    }
    for (const std::string_view tree : systemTrees) {
        if (platform::isPathInside(folder, tree))
            return "it lies in the system folder " + std::string(tree);
    }
    for (const std::string_view tree : serviceTrees) {
        if (platform::isPathInside(folder, tree) && !isAccountHome(folder))
            return "it lies in the system folder " + std::string(tree) + " and is not this user's home";
    }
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
    // Items whose paths are not UTF-8 are never listed, so nothing below such
    // a home could be: refuse it rather than scan it for nothing.
    if (!QByteArrayView(home.data(), qsizetype(home.size())).isValidUtf8())
        return refuse("its path is not valid UTF-8");
    if (const auto why = systemFolderReason(home))
        return refuse(*why);
    const auto resolved = platform::resolvedPath(home);
    if (!resolved)
        return refuse(std::string("it cannot be opened (") + std::strerror(errno) + ")");
    if (const auto why = systemFolderReason(*resolved))
        return refuse(*why + " (it resolves to " + *resolved + ")");
    const auto status = platform::followedStatus(*resolved);
    if (!status)
        return refuse(std::string("it cannot be opened (") + std::strerror(errno) + ")");
    if (!status->isFolder())
        return refuse("it is not a folder");
    if (status->owner != platform::effectiveUserId())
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
