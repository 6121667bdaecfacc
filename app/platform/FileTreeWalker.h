#pragma once

#include <sys/stat.h>
#include <sys/types.h>

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

namespace platform {

// What a directory entry is, judged by the entry itself: a symbolic link is a
// link, never what it points to.
enum class WalkEntryKind { Directory, RegularFile, SymbolicLink, Other };

enum class WalkDecision {
    Continue,      // go on; a directory is entered
    SkipChildren,  // go on, but do not enter this directory
    Stop,          // end the whole walk now
};

// What the walk knows of an open folder, read once when the folder is opened.
struct WalkFolderFacts {
    mode_t mode = 0;
    uid_t owner = 0;
    std::uint64_t device = 0;
    std::uint64_t inode = 0;
    // Whether the effective user may write and search the folder; asked of the
    // kernel only when a visitor first wants to know.
    mutable signed char writable = -1;
};

// One entry met by `FileTreeWalker`. Valid only during the visitor call.
// Metadata is read with one statx() relative to the open parent folder, and
// only when the visitor asks for it.
class WalkEntry {
public:
    WalkEntry(int parentFd, const std::string& path, std::string_view name, WalkEntryKind kind, int depth,
              const WalkFolderFacts* parent);

    const std::string& path() const { return m_path; }
    std::string_view name() const { return m_name; }
    WalkEntryKind kind() const { return m_kind; }
    int depth() const { return m_depth; }
    // The open parent folder, for *at() calls on the entry; -1 in a folder-exit
    // call whose parent could no longer be opened.
    int parentFd() const { return m_parentFd; }

    // statx of the entry itself (never followed); absent when it cannot be read.
    const struct statx* status() const;

    // Whether the effective user may remove this entry from its folder: the
    // folder is writable and searchable, and a sticky folder also needs the
    // user to own the entry or the folder (root always may).
    bool isDeletable() const;

private:
    int m_parentFd;
    const std::string& m_path;
    std::string_view m_name;
    WalkEntryKind m_kind;
    int m_depth;
    const WalkFolderFacts* m_parent;
    mutable bool m_statusRead = false;
    mutable std::optional<struct statx> m_status;
};

struct FileTreeWalkOptions {
    bool skipHidden = true;  // names beginning with "."
    // Visit entries whose name is not valid UTF-8 too (a malware scan must see
    // every file); by default they are left out with their subtree and reported.
    bool includeInvalidNames = false;
    // Enter folders that are mount points: on another device than the walk's
    // root, or the root of a mount on the same device (a bind mount). A walk
    // that deletes, or that measures what a deletion would free, stays on its
    // root's mount; a mount point it meets is reported (EXDEV) and left alone.
    bool crossMountPoints = true;
};

// Depth-first walk of one folder tree, each folder's entries in name order, with
// openat() and getdents, and at most one statx() per entry (only when asked).
//
// Never follows a symbolic link: folders are opened with O_NOFOLLOW relative to
// their parent, so a link met in the tree is reported as a link and never
// entered. Entries whose name is not valid UTF-8 are left out with their whole
// subtree and reported once each through the invalid-name reporter, unless the
// options ask to include them. Folders are read without updating their access
// times (a package's access time is its last use).
//
// Any depth: the walk keeps its own stack (no recursion), one path buffer and at
// most `maxOpenFolders` folder descriptors. A deeper ancestor's descriptor is
// closed and, when the walk comes back to it, opened again from the nearest open
// ancestor, name by name without following links; an ancestor found replaced
// meanwhile (another inode) is not walked further (reported as ESTALE).
//
// Nothing is passed over silently: a folder that cannot be opened or read
// (unreadable, gone stale, a mount point not crossed, out of descriptors) is
// reported through the folder-problem reporter with its errno, and the walk goes
// on with the next entry. A folder that vanished since it was listed (ENOENT) is
// not a problem.
class FileTreeWalker {
public:
    using Visitor = std::function<WalkDecision(const WalkEntry&)>;
    // Called once for every folder the visitor let a recursive walk enter
    // (decision Continue), after its contents, even when it could not be
    // opened; not called once the walk is stopped.
    using FolderExit = std::function<void(const WalkEntry& folder)>;
    using InvalidNameReporter = std::function<void(const std::string& path)>;
    using FolderProblemReporter = std::function<void(const std::string& path, int error)>;

    // Folder descriptors one walk keeps open at most, its root's included.
    static constexpr int maxOpenFolders = 32;

    explicit FileTreeWalker(FileTreeWalkOptions options = {});

    void setInvalidNameReporter(InvalidNameReporter reporter);
    void setFolderProblemReporter(FolderProblemReporter reporter);

    // Walks below `root` (the root itself is not visited). The root is opened
    // without following a final symbolic link. Returns false when the root
    // cannot be opened as a folder.
    bool walk(const std::string& root, const Visitor& visitor, const FolderExit& exit = {}) const;
    // Walks below the open folder `rootFd`, named `rootPath` in the entries'
    // paths. The descriptor stays the caller's.
    bool walk(int rootFd, const std::string& rootPath, const Visitor& visitor, const FolderExit& exit = {}) const;

    // Walks only the direct entries of `root` (no descent).
    bool list(const std::string& root, const Visitor& visitor) const;

private:
    bool run(int rootFd, const std::string& rootPath, bool recursive, const Visitor& visitor,
             const FolderExit& exit) const;

    FileTreeWalkOptions m_options;
    InvalidNameReporter m_invalidNameReporter;
    FolderProblemReporter m_folderProblemReporter;
};

// True when the bytes are well-formed UTF-8 (no overlongs, no surrogates).
bool isValidUtf8(std::string_view text);

// Effective-user deletability of an item given by path, with the same rule as
// `WalkEntry::isDeletable()`. Does not follow a final symbolic link.
bool isDeletableItem(const std::string& path);
// The same for the entry `name` of the open folder `folderFd`.
bool isDeletableEntry(int folderFd, const std::string& name);

// Whether the open folder is a mount point as seen from a walk rooted on
// `rootDevice`: on another device, or the root of a mount (bind mounts too).
bool isMountPoint(const struct statx& folder, std::uint64_t rootDevice);
std::uint64_t deviceOf(const struct statx& status);
// Whether the open folder is itself the root of a mount (bind mounts too): a
// walk that stays on its root's mount checks only below its root, so a folder
// that must not lead onto another mount is asked this first. True also when
// it cannot be told.
bool isMountRoot(int folderFd);

// A path is inside a folder when it equals it or continues it with "/".
bool isPathInside(std::string_view path, std::string_view folder);

} // namespace platform
