#pragma once

#include <cstdint>
#include <functional>
#include <string>

namespace platform {

// Removal that never follows a symbolic link: a link is unlinked itself, folders
// are opened with O_NOFOLLOW relative to their parent, so a folder swapped for a
// link half-way cannot lead the removal elsewhere. Names that are not valid
// UTF-8 are never removed (the folder holding one then stays).
class SafeRemoval {
public:
    using InvalidNameReporter = std::function<void(const std::string& path)>;

    explicit SafeRemoval(InvalidNameReporter reporter = {});

    // Removes the item at `path`; a folder goes with its contents. Returns 0 or
    // the errno of the failure (ENOENT when nothing is there).
    int removeItem(const std::string& path) const;

    // Removes the entry `name` of the open folder `parentFd` (a folder with its
    // contents). Returns 0 or an errno.
    int removeEntry(int parentFd, const std::string& name, const std::string& path) const;

private:
    int removeFolderContents(int folderFd, const std::string& folderPath) const;

    InvalidNameReporter m_reporter;
};

} // namespace platform
