#pragma once

#include <sys/stat.h>
#include <sys/types.h>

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

// One entry met by `FileTreeWalker`. Valid only during the visitor call.
// Metadata is read with one statx() relative to the open parent folder, and
// only when the visitor asks for it.
class WalkEntry {
public:
    WalkEntry(int parentFd, const std::string& path, std::string_view name, WalkEntryKind kind,
              int depth, const struct stat* parentStatus, bool parentWritable);

    const std::string& path() const { return m_path; }
    std::string_view name() const { return m_name; }
    WalkEntryKind kind() const { return m_kind; }
    int depth() const { return m_depth; }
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
    const struct stat* m_parentStatus;
    bool m_parentWritable;
    mutable bool m_statusRead = false;
    mutable std::optional<struct statx> m_status;
};

struct FileTreeWalkOptions {
    bool skipHidden = true;  // names beginning with "."
    // Visit entries whose name is not valid UTF-8 too (a malware scan must see
    // every file); by default they are left out with their subtree and reported.
    bool includeInvalidNames = false;
};

// Depth-first walk of one folder tree, each folder's entries in name order, with openat()/getdents and at most one
// statx() per entry (only when asked). Never follows a symbolic link: folders are
// opened with O_NOFOLLOW relative to their parent, so a link met in the tree is
// reported as a link and never entered. Unreadable folders are passed over.
// Folders are read without updating their access times (a package's is its
// last use).
// Entries whose name is not valid UTF-8 are left out with their whole subtree and
// reported once each through the invalid-name reporter, unless the options ask
// to include them.
class FileTreeWalker {
public:
    using Visitor = std::function<WalkDecision(const WalkEntry&)>;
    using InvalidNameReporter = std::function<void(const std::string& path)>;

    explicit FileTreeWalker(FileTreeWalkOptions options = {});

    void setInvalidNameReporter(InvalidNameReporter reporter);

    // Walks below `root` (the root itself is not visited). The root is opened
    // without following a final symbolic link. Returns false when the root
    // cannot be opened as a folder.
    bool walk(const std::string& root, const Visitor& visitor) const;

    // Walks only the direct entries of `root` (no descent).
    bool list(const std::string& root, const Visitor& visitor) const;

private:
    bool walkFolder(int folderFd, const std::string& folderPath, int depth, bool recursive,
                    const Visitor& visitor, bool& stopped) const;

    FileTreeWalkOptions m_options;
    InvalidNameReporter m_invalidNameReporter;
};

// True when the bytes are well-formed UTF-8 (no overlongs, no surrogates).
bool isValidUtf8(std::string_view text);

// Effective-user deletability of an item given by path, with the same rule as
// `WalkEntry::isDeletable()`. Does not follow a final symbolic link.
bool isDeletableItem(const std::string& path);

// A path is inside a folder when it equals it or continues it with "/".
bool isPathInside(std::string_view path, std::string_view folder);

} // namespace platform
