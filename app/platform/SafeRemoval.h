#pragma once

#include <cstdint>
#include <functional>
#include <string>

namespace platform {

// Removal that never follows a symbolic link and never leaves its mount: a link
// is unlinked itself; folders are opened with O_NOFOLLOW relative to their
// parent, so a folder swapped for a link half-way cannot lead the removal
// elsewhere; a mount point met below the item (another device, or a mount root
// such as a bind mount) is not entered. Names that are not valid UTF-8 are never
// removed (the folder holding one then stays). Trees of any depth are removed
// with a bounded number of descriptors (it walks with FileTreeWalker).
class SafeRemoval {
public:
    using InvalidNameReporter = std::function<void(const std::string& path)>;
    // A folder left in place because it could not be walked, with its errno
    // (EXDEV for a mount point).
    using FolderProblemReporter = std::function<void(const std::string& path, int error)>;

    explicit SafeRemoval(InvalidNameReporter reporter = {}, FolderProblemReporter problemReporter = {});

    // Removes the item at `path` (a folder goes with its contents). The folders
    // from `trustedBase` down to the item's parent are opened without following
    // links (see openFolderBeneath). Returns 0 or the errno of the first failure
    // (ENOENT when nothing is there).
    int removeItem(const std::string& path, const std::string& trustedBase) const;

    // Removes the file (or link, or other non-folder) at `path`, opening the
    // folders from `trustedBase` down to its parent as removeItem() does. A
    // folder at `path` is left as it is (EISDIR): for removing one file that
    // the application owns, where anything else there is not its to delete.
    int removeFile(const std::string& path, const std::string& trustedBase) const;

    // Removes the entry `name` of the open folder `parentFd` (a folder with its
    // contents). A folder that is itself a mount point is refused (EXDEV).
    // Returns 0 or the errno of the first failure.
    int removeEntry(int parentFd, const std::string& name, const std::string& path) const;

private:
    int removeFolderContents(int folderFd, const std::string& folderPath) const;

    InvalidNameReporter m_reporter;
    FolderProblemReporter m_problemReporter;
};

} // namespace platform
