/*
 * Removes files and folder trees through descriptors opened relative to their parents.
 * removeItem() and removeFile() split an absolute path into parent and name, then open the parent
 * beneath the trusted base. removeFile() unlinks the name there. removeItem() goes through
 * removeEntry(), which unlinks a non-folder directly; for a folder it refuses a mount point,
 * empties the folder with removeFolderContents() and then removes it. Both reporters are called
 * from these steps and from the walker's callbacks.
 */
#include "platform/SafeRemoval.h"

#include "platform/FileTreeWalker.h"
#include "platform/FolderBeneath.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

namespace platform {

SafeRemoval::SafeRemoval(InvalidNameReporter reporter, FolderProblemReporter problemReporter)
    : m_reporter(std::move(reporter))
    , m_problemReporter(std::move(problemReporter))
{
}

namespace {

// The parent folder and the last component of an absolute path; false when
// the path names no entry of its own ("", relative, ending in "/", "." or "..").
bool splitEntryPath(const std::string& path, std::string& folder, std::string& name)
{
    // For "/a/b" the folder is "/a" and the name "b"; for "/b" the folder is "/"; "/a/" or a
    // relative path fails.
    const size_t slash = path.find_last_of('/');
    if (path.empty() || path.front() != '/' || slash == std::string::npos || slash + 1 == path.size())
        return false;
    folder = slash == 0 ? std::string("/") : path.substr(0, slash);
    name = path.substr(slash + 1);
    return name != "." && name != "..";
}

} // namespace

int SafeRemoval::removeItem(const std::string& path, const std::string& trustedBase) const
{
    std::string folder;
    std::string name;
    if (!splitEntryPath(path, folder, name))
        return EINVAL;
    const int parentFd = openFolderBeneath(trustedBase, folder);
    // The errno left by the failed open is returned as it is.
    if (parentFd < 0)
        return errno;
    const int result = removeEntry(parentFd, name, path);
    ::close(parentFd);
    return result;
}

int SafeRemoval::removeFile(const std::string& path, const std::string& trustedBase) const
{
    std::string folder;
    std::string name;
    if (!splitEntryPath(path, folder, name))
        return EINVAL;
    if (!isValidUtf8(name)) {
        if (m_reporter)
            m_reporter(path);
        return EILSEQ;
    }
    const int parentFd = openFolderBeneath(trustedBase, folder);
    if (parentFd < 0)
        return errno;
    // unlinkat without AT_REMOVEDIR refuses a folder itself (EISDIR), so no
    // folder can be swapped in between a check and the removal.
    const int result = ::unlinkat(parentFd, name.c_str(), 0) == 0 ? 0 : errno;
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
    struct statx status {};
    // AT_SYMLINK_NOFOLLOW makes a link report its own type, so a link to a folder is unlinked
    // rather than entered; AT_NO_AUTOMOUNT keeps the lookup from triggering an automount.
    if (::statx(parentFd, name.c_str(), AT_SYMLINK_NOFOLLOW | AT_NO_AUTOMOUNT, STATX_TYPE, &status) != 0)
        return errno;
    if (!S_ISDIR(status.stx_mode))
        return ::unlinkat(parentFd, name.c_str(), 0) == 0 ? 0 : errno;
    const int folderFd = ::openat(parentFd, name.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    if (folderFd < 0)
        return errno;
    struct statx parent {};
    struct statx folder {};
    // With AT_EMPTY_PATH each statx reads the open descriptor itself, so the mount check concerns
    // the folder actually opened, not a name that could change meanwhile.
    if (::statx(parentFd, "", AT_EMPTY_PATH, STATX_INO, &parent) != 0
        || ::statx(folderFd, "", AT_EMPTY_PATH, STATX_INO, &folder) != 0) {
        const int error = errno;
        ::close(folderFd);
        return error;
    }
    // Emptying a mount point would delete another file system's contents; its
    // own removal would fail afterwards anyway.
    if (isMountPoint(folder, deviceOf(parent))) {
        ::close(folderFd);
        if (m_problemReporter)
            m_problemReporter(path, EXDEV);
        return EXDEV;
    }
    const int contentsError = removeFolderContents(folderFd, path);
    ::close(folderFd);
    if (::unlinkat(parentFd, name.c_str(), AT_REMOVEDIR) == 0)
        return 0;
    // When the final rmdir fails, the first error met while emptying wins, since it says why the
    // folder was left non-empty; otherwise the rmdir's own errno is returned.
    return contentsError != 0 ? contentsError : errno;
}

int SafeRemoval::removeFolderContents(int folderFd, const std::string& folderPath) const
{
    int firstError = 0;
    const auto note = [&firstError](int error) {
        // ENOENT is ignored, as an entry that vanished on its own is gone all the same; only the
        // first other error is kept.
        if (firstError == 0 && error != ENOENT)
            firstError = error;
    };
    // The walk stays on the folder's file system and leaves out names that are not valid UTF-8,
    // reporting each below, so the folder holding one stays and its removal fails.
    FileTreeWalker walker(FileTreeWalkOptions{.skipHidden = false, .includeInvalidNames = false,
                                              .crossMountPoints = false});
    walker.setInvalidNameReporter([&](const std::string& path) {
        if (m_reporter)
            m_reporter(path);
        note(EILSEQ);
    });
    walker.setFolderProblemReporter([&](const std::string& path, int error) {
        if (m_problemReporter)
            m_problemReporter(path, error);
        note(error);
    });
    const auto removeFile = [&](const WalkEntry& entry) {
        // Folders are only entered here; removeFolder removes each one afterwards.
        if (entry.kind() == WalkEntryKind::Directory)
            return WalkDecision::Continue;
        const std::string name(entry.name());
        if (::unlinkat(entry.parentFd(), name.c_str(), 0) != 0)
            note(errno);
        return WalkDecision::Continue;
    };
    // Each folder goes once everything in it has gone.
    const auto removeFolder = [&](const WalkEntry& folder) {
        const std::string name(folder.name());
        if (::unlinkat(folder.parentFd(), name.c_str(), AT_REMOVEDIR) != 0)
            note(errno);
    };
    if (!walker.walk(folderFd, folderPath, removeFile, removeFolder))
        note(errno != 0 ? errno : EIO);
    return firstError;
}

} // namespace platform
