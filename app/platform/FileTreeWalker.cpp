#include "platform/FileTreeWalker.h"

#include "platform/NoAtimeOpen.h"

#include <dirent.h>
#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstring>
#include <deque>
#include <vector>

namespace platform {

namespace {

// The kernel fills as many entries as fit; 32 KiB lists a typical folder in one call.
constexpr std::size_t directoryBufferSize = 32 * 1024;
constexpr int folderOpenFlags = O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC;
constexpr unsigned int folderFactsMask = STATX_TYPE | STATX_MODE | STATX_UID | STATX_INO;

WalkEntryKind kindFromMode(mode_t mode)
{
    if (S_ISDIR(mode))
        return WalkEntryKind::Directory;
    if (S_ISREG(mode))
        return WalkEntryKind::RegularFile;
    if (S_ISLNK(mode))
        return WalkEntryKind::SymbolicLink;
    return WalkEntryKind::Other;
}

std::optional<WalkEntryKind> kindFromDirentType(unsigned char type)
{
    switch (type) {
    case DT_DIR:
        return WalkEntryKind::Directory;
    case DT_REG:
        return WalkEntryKind::RegularFile;
    case DT_LNK:
        return WalkEntryKind::SymbolicLink;
    case DT_UNKNOWN:
        return std::nullopt;
    default:
        return WalkEntryKind::Other;
    }
}

bool mayRemoveFrom(mode_t folderMode, uid_t folderOwner, bool folderWritable, uid_t ownerOfEntry)
{
    if (!folderWritable)
        return false;
    if (!(folderMode & S_ISVTX))
        return true;
    const uid_t me = ::geteuid();
    return me == 0 || ownerOfEntry == me || folderOwner == me;
}

bool isWritableFolder(int folderFd)
{
    return ::faccessat(folderFd, ".", W_OK | X_OK, AT_EACCESS) == 0;
}

bool readFolderFacts(int folderFd, WalkFolderFacts& facts, struct statx& status)
{
    if (::statx(folderFd, "", AT_EMPTY_PATH | AT_SYMLINK_NOFOLLOW, folderFactsMask, &status) != 0)
        return false;
    facts.mode = status.stx_mode;
    facts.owner = status.stx_uid;
    facts.device = deviceOf(status);
    facts.inode = status.stx_ino;
    return true;
}

// A trailing slash would make open() resolve a final symbolic link.
std::string withoutTrailingSlash(std::string path)
{
    while (path.size() > 1 && path.back() == '/')
        path.pop_back();
    return path;
}

// One folder on the walk's stack: its sorted entries (names kept NUL-terminated
// in one buffer) and, while the descriptor budget allows, its open descriptor.
struct Frame {
    struct Slot {
        std::uint32_t offset;
        std::uint16_t length;
        unsigned char type;
    };

    int fd = -1;
    WalkFolderFacts facts;
    std::vector<char> names;
    std::vector<Slot> entries;
    std::size_t next = 0;        // the entry to visit next; the one before it is being walked
    std::size_t pathLength = 0;  // this folder's path is that prefix of the walk's path
    bool abandoned = false;      // could not be reached again: its remaining entries are not visited

    const char* nameAt(std::size_t index) const { return names.data() + entries[index].offset; }
    std::string_view viewAt(std::size_t index) const { return {nameAt(index), entries[index].length}; }
    const char* nameOfWalkedChild() const { return nameAt(next - 1); }
};

// Reads every entry of the open folder into the frame, in name order. Returns 0 or an errno.
int readEntries(int folderFd, Frame& frame, std::vector<char>& buffer, bool skipHidden)
{
    for (;;) {
        const ssize_t got = ::getdents64(folderFd, buffer.data(), buffer.size());
        if (got < 0)
            return errno;
        if (got == 0)
            break;
        for (ssize_t position = 0; position < got;) {
            const auto* item = reinterpret_cast<const struct dirent64*>(buffer.data() + position);
            position += item->d_reclen;
            const char* name = item->d_name;
            if (name[0] == '.' && (name[1] == '\0' || (name[1] == '.' && name[2] == '\0')))
                continue;
            if (skipHidden && name[0] == '.')
                continue;
            const std::size_t length = std::strlen(name);
            frame.entries.push_back({std::uint32_t(frame.names.size()), std::uint16_t(length), item->d_type});
            frame.names.insert(frame.names.end(), name, name + length + 1);
        }
    }
    // Name order makes every walk, and so every finding list, reproducible.
    std::sort(frame.entries.begin(), frame.entries.end(), [&frame](const Frame::Slot& a, const Frame::Slot& b) {
        return std::string_view(frame.names.data() + a.offset, a.length)
             < std::string_view(frame.names.data() + b.offset, b.length);
    });
    return 0;
}

// The state of one walk: an explicit stack of folders, so that depth costs heap
// memory in proportion to the entries still to visit, never call-stack frames.
class TreeWalk {
public:
    TreeWalk(const FileTreeWalkOptions& options, const FileTreeWalker::InvalidNameReporter& invalidNameReporter,
             const FileTreeWalker::FolderProblemReporter& problemReporter, const FileTreeWalker::Visitor& visitor,
             const FileTreeWalker::FolderExit& exit)
        : m_options(options)
        , m_invalidNameReporter(invalidNameReporter)
        , m_problemReporter(problemReporter)
        , m_visitor(visitor)
        , m_exit(exit)
        , m_buffer(directoryBufferSize)
    {
    }

    ~TreeWalk()
    {
        for (Frame& frame : m_stack)
            if (frame.fd >= 0)
                ::close(frame.fd);
    }

    TreeWalk(const TreeWalk&) = delete;
    TreeWalk& operator=(const TreeWalk&) = delete;

    // Takes ownership of `rootFd`.
    bool run(int rootFd, const std::string& rootPath, bool recursive)
    {
        m_path = rootPath;
        Frame& root = m_stack.emplace_back();
        root.fd = rootFd;
        root.pathLength = m_path.size();
        struct statx status {};
        if (!readFolderFacts(rootFd, root.facts, status))
            return false;
        m_rootDevice = root.facts.device;
        if (const int error = readEntries(rootFd, root, m_buffer, m_options.skipHidden); error != 0) {
            report(rootPath, error);
            return false;
        }
        m_recursive = recursive;
        while (!m_stack.empty() && !m_stopped)
            step();
        return true;
    }

private:
    void step()
    {
        const std::size_t index = m_stack.size() - 1;
        Frame& frame = m_stack.back();
        if (frame.abandoned || frame.next == frame.entries.size()) {
            leave();
            return;
        }
        if (!ensureOpen(index))
            return;  // now abandoned; left on the next step
        const std::size_t slot = frame.next++;
        const std::string_view name = frame.viewAt(slot);
        m_path.resize(frame.pathLength);
        if (m_path.empty() || m_path.back() != '/')
            m_path += '/';
        m_path += name;
        if (!m_options.includeInvalidNames && !isValidUtf8(name)) {
            if (m_invalidNameReporter)
                m_invalidNameReporter(m_path);
            return;
        }
        std::optional<WalkEntryKind> kind = kindFromDirentType(frame.entries[slot].type);
        if (!kind) {
            struct statx probe {};
            if (::statx(frame.fd, frame.nameAt(slot), AT_SYMLINK_NOFOLLOW | AT_NO_AUTOMOUNT, STATX_TYPE, &probe) != 0)
                return;  // gone since it was listed
            kind = kindFromMode(probe.stx_mode);
        }
        const WalkEntry entry(frame.fd, m_path, name, *kind, int(index), &frame.facts);
        const WalkDecision decision = m_visitor(entry);
        if (decision == WalkDecision::Stop) {
            m_stopped = true;
            return;
        }
        if (decision == WalkDecision::SkipChildren || !m_recursive || *kind != WalkEntryKind::Directory)
            return;
        if (!enter(frame, slot) && m_exit)
            m_exit(entry);
    }

    // Opens the entry `slot` of `parent` as the next folder of the stack; false
    // (reported) when it cannot be walked.
    bool enter(Frame& parent, std::size_t slot)
    {
        const int fd = openNoAtime(parent.fd, parent.nameAt(slot), folderOpenFlags);
        if (fd < 0) {
            if (errno != ENOENT)
                report(m_path, errno);  // unreadable, out of descriptors, or replaced by a link since listed
            return false;
        }
        Frame child;
        struct statx status {};
        if (!readFolderFacts(fd, child.facts, status)) {
            report(m_path, errno);
            ::close(fd);
            return false;
        }
        if (!m_options.crossMountPoints && isMountPoint(status, m_rootDevice)) {
            report(m_path, EXDEV);
            ::close(fd);
            return false;
        }
        if (const int error = readEntries(fd, child, m_buffer, m_options.skipHidden); error != 0) {
            report(m_path, error);
            ::close(fd);
            return false;
        }
        child.fd = fd;
        child.pathLength = m_path.size();
        m_stack.push_back(std::move(child));
        noteOpened(m_stack.size() - 1);
        return true;
    }

    // Ends the folder on top of the stack and tells the exit callback, from its
    // parent (opened again when its descriptor was given up).
    void leave()
    {
        const std::size_t index = m_stack.size() - 1;
        Frame& frame = m_stack.back();
        if (frame.fd >= 0 && index > 0)
            noteClosed(index);
        if (frame.fd >= 0)
            ::close(frame.fd);
        frame.fd = -1;
        const std::size_t pathLength = frame.pathLength;
        m_stack.pop_back();
        if (m_stack.empty() || !m_exit)
            return;
        Frame& parent = m_stack.back();
        m_path.resize(pathLength);
        const int parentFd = ensureOpen(index - 1) ? parent.fd : -1;
        const char* name = parent.nameOfWalkedChild();
        const WalkEntry folder(parentFd, m_path, std::string_view(name, parent.entries[parent.next - 1].length),
                               WalkEntryKind::Directory, int(index - 1), &parent.facts);
        m_exit(folder);
    }

    // Makes sure the folder at `index` has an open descriptor, re-opening it name
    // by name from its nearest open ancestor without following links, and
    // checking that each folder is still the one first walked.
    bool ensureOpen(std::size_t index)
    {
        if (m_stack[index].fd >= 0)
            return true;
        if (m_stack[index].abandoned)
            return false;
        std::size_t anchor = index;
        while (m_stack[anchor].fd < 0)
            --anchor;  // the root's descriptor is never given up
        for (std::size_t i = anchor + 1; i <= index; ++i) {
            Frame& parent = m_stack[i - 1];
            Frame& frame = m_stack[i];
            const int fd = openNoAtime(parent.fd, parent.nameOfWalkedChild(), folderOpenFlags);
            if (fd < 0) {
                abandonFrom(i, errno);
                return false;
            }
            WalkFolderFacts now;
            struct statx status {};
            if (!readFolderFacts(fd, now, status) || now.device != frame.facts.device || now.inode != frame.facts.inode) {
                ::close(fd);
                abandonFrom(i, ESTALE);
                return false;
            }
            frame.fd = fd;
            noteOpened(i);
        }
        return true;
    }

    void abandonFrom(std::size_t first, int error)
    {
        report(m_path.substr(0, m_stack[first].pathLength), error);
        for (std::size_t i = first; i < m_stack.size(); ++i)
            m_stack[i].abandoned = true;
    }

    // Keeps at most `maxOpenFolders` descriptors. The ones kept form a ladder
    // that is dense just above the folder in use and sparser towards the root:
    // the one given up is the one whose loss widens its gap least for its
    // distance from `index` (the root's and `index`'s own are never given up).
    // Coming back up a deep tree then re-opens a few folders per level on
    // average instead of the whole path each time.
    void noteOpened(std::size_t index)
    {
        // `index` is the deepest frame holding a descriptor, so the list stays sorted.
        m_open.push_back(index);
        while (int(m_open.size()) + 1 > FileTreeWalker::maxOpenFolders) {
            std::size_t victim = m_open.size();
            double smallestCost = 0;
            for (std::size_t k = 0; k + 1 < m_open.size(); ++k) {
                const std::size_t previous = k == 0 ? 0 : m_open[k - 1];
                const double cost = double(m_open[k + 1] - previous) / double(index - m_open[k] + 1);
                if (victim == m_open.size() || cost < smallestCost) {
                    victim = k;
                    smallestCost = cost;
                }
            }
            if (victim == m_open.size())
                break;
            ::close(m_stack[m_open[victim]].fd);
            m_stack[m_open[victim]].fd = -1;
            m_open.erase(m_open.begin() + std::ptrdiff_t(victim));
        }
    }

    void noteClosed(std::size_t index)
    {
        if (!m_open.empty() && m_open.back() == index)
            m_open.pop_back();
    }

    void report(const std::string& path, int error) const
    {
        if (m_problemReporter)
            m_problemReporter(path, error);
    }

    const FileTreeWalkOptions& m_options;
    const FileTreeWalker::InvalidNameReporter& m_invalidNameReporter;
    const FileTreeWalker::FolderProblemReporter& m_problemReporter;
    const FileTreeWalker::Visitor& m_visitor;
    const FileTreeWalker::FolderExit& m_exit;
    // A deque keeps each frame in place while the stack grows, so that entries
    // handed to the visitor stay valid.
    std::deque<Frame> m_stack;
    std::vector<std::size_t> m_open;  // frames other than the root holding a descriptor, shallowest first
    std::string m_path;
    std::vector<char> m_buffer;
    std::uint64_t m_rootDevice = 0;
    bool m_recursive = true;
    bool m_stopped = false;
};

} // namespace

WalkEntry::WalkEntry(int parentFd, const std::string& path, std::string_view name, WalkEntryKind kind, int depth,
                     const WalkFolderFacts* parent)
    : m_parentFd(parentFd)
    , m_path(path)
    , m_name(name)
    , m_kind(kind)
    , m_depth(depth)
    , m_parent(parent)
{
}

const struct statx* WalkEntry::status() const
{
    if (!m_statusRead) {
        m_statusRead = true;
        struct statx buffer {};
        // A name is at most NAME_MAX bytes: a copy on the stack, no allocation per entry.
        char name[NAME_MAX + 1];
        const std::size_t length = std::min(m_name.size(), std::size_t(NAME_MAX));
        std::memcpy(name, m_name.data(), length);
        name[length] = '\0';
        if (::statx(m_parentFd, name, AT_SYMLINK_NOFOLLOW | AT_NO_AUTOMOUNT, STATX_BASIC_STATS | STATX_BTIME, &buffer)
            == 0)
            m_status = buffer;
    }
    return m_status ? &*m_status : nullptr;
}

bool WalkEntry::isDeletable() const
{
    if (!m_parent || m_parentFd < 0)
        return false;
    if (m_parent->writable < 0)
        m_parent->writable = isWritableFolder(m_parentFd) ? 1 : 0;
    if (!m_parent->writable)
        return false;
    if (!(m_parent->mode & S_ISVTX))
        return true;
    const struct statx* own = status();
    if (!own)
        return false;
    return mayRemoveFrom(m_parent->mode, m_parent->owner, true, own->stx_uid);
}

FileTreeWalker::FileTreeWalker(FileTreeWalkOptions options)
    : m_options(options)
{
}

void FileTreeWalker::setInvalidNameReporter(InvalidNameReporter reporter)
{
    m_invalidNameReporter = std::move(reporter);
}

void FileTreeWalker::setFolderProblemReporter(FolderProblemReporter reporter)
{
    m_folderProblemReporter = std::move(reporter);
}

bool FileTreeWalker::walk(const std::string& givenRoot, const Visitor& visitor, const FolderExit& exit) const
{
    const std::string root = withoutTrailingSlash(givenRoot);
    const int fd = openNoAtime(root.c_str(), folderOpenFlags);
    if (fd < 0)
        return false;
    return run(fd, root, true, visitor, exit);
}

bool FileTreeWalker::walk(int rootFd, const std::string& rootPath, const Visitor& visitor, const FolderExit& exit) const
{
    // A descriptor of its own: reading the entries moves the file offset, which
    // a duplicate would share with the caller's.
    const int fd = openNoAtime(rootFd, ".", folderOpenFlags);
    if (fd < 0)
        return false;
    return run(fd, withoutTrailingSlash(rootPath), true, visitor, exit);
}

bool FileTreeWalker::list(const std::string& givenRoot, const Visitor& visitor) const
{
    const std::string root = withoutTrailingSlash(givenRoot);
    const int fd = openNoAtime(root.c_str(), folderOpenFlags);
    if (fd < 0)
        return false;
    return run(fd, root, false, visitor, {});
}

bool FileTreeWalker::run(int rootFd, const std::string& rootPath, bool recursive, const Visitor& visitor,
                         const FolderExit& exit) const
{
    TreeWalk walk(m_options, m_invalidNameReporter, m_folderProblemReporter, visitor, exit);
    return walk.run(rootFd, rootPath, recursive);
}

bool isValidUtf8(std::string_view text)
{
    const auto* bytes = reinterpret_cast<const unsigned char*>(text.data());
    const size_t size = text.size();
    size_t i = 0;
    while (i < size) {
        const unsigned char lead = bytes[i];
        if (lead < 0x80) {
            ++i;
            continue;
        }
        int length = 0;
        unsigned int codePoint = 0;
        if ((lead & 0xE0) == 0xC0) {
            length = 2;
            codePoint = lead & 0x1F;
        } else if ((lead & 0xF0) == 0xE0) {
            length = 3;
            codePoint = lead & 0x0F;
        } else if ((lead & 0xF8) == 0xF0) {
            length = 4;
            codePoint = lead & 0x07;
        } else {
            return false;
        }
        if (i + length > size)
            return false;
        for (int k = 1; k < length; ++k) {
            const unsigned char next = bytes[i + k];
            if ((next & 0xC0) != 0x80)
                return false;
            codePoint = (codePoint << 6) | (next & 0x3F);
        }
        static constexpr unsigned int smallest[] = {0, 0, 0x80, 0x800, 0x10000};
        if (codePoint < smallest[length] || codePoint > 0x10FFFF || (codePoint >= 0xD800 && codePoint <= 0xDFFF))
            return false;
        i += length;
    }
    return true;
}

bool isDeletableItem(const std::string& path)
{
    const size_t slash = path.find_last_of('/');
    if (slash == std::string::npos || slash + 1 == path.size())
        return false;
    const std::string folder = slash == 0 ? std::string("/") : path.substr(0, slash);
    const int folderFd = ::open(folder.c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC);
    if (folderFd < 0)
        return false;
    const bool deletable = isDeletableEntry(folderFd, path.substr(slash + 1));
    ::close(folderFd);
    return deletable;
}

bool isDeletableEntry(int folderFd, const std::string& name)
{
    struct statx folder {};
    struct statx own {};
    if (::statx(folderFd, "", AT_EMPTY_PATH, STATX_MODE | STATX_UID, &folder) != 0
        || ::statx(folderFd, name.c_str(), AT_SYMLINK_NOFOLLOW | AT_NO_AUTOMOUNT, STATX_UID, &own) != 0)
        return false;
    return mayRemoveFrom(folder.stx_mode, folder.stx_uid, isWritableFolder(folderFd), own.stx_uid);
}

std::uint64_t deviceOf(const struct statx& status)
{
    return (std::uint64_t(status.stx_dev_major) << 32) | status.stx_dev_minor;
}

bool isMountPoint(const struct statx& folder, std::uint64_t rootDevice)
{
    if (deviceOf(folder) != rootDevice)
        return true;
    return (folder.stx_attributes_mask & STATX_ATTR_MOUNT_ROOT) && (folder.stx_attributes & STATX_ATTR_MOUNT_ROOT);
}

bool isMountRoot(int folderFd)
{
    struct statx folder {};
    struct statx parent {};
    if (::statx(folderFd, "", AT_EMPTY_PATH | AT_SYMLINK_NOFOLLOW, STATX_TYPE, &folder) != 0
        || ::statx(folderFd, "..", AT_SYMLINK_NOFOLLOW | AT_NO_AUTOMOUNT, STATX_TYPE, &parent) != 0)
        return true;
    return isMountPoint(folder, deviceOf(parent));
}

bool isPathInside(std::string_view path, std::string_view folder)
{
    while (folder.size() > 1 && folder.back() == '/')
        folder.remove_suffix(1);
    if (folder == "/")
        return !path.empty() && path.front() == '/';
    if (path.size() < folder.size() || path.substr(0, folder.size()) != folder)
        return false;
    return path.size() == folder.size() || path[folder.size()] == '/';
}

} // namespace platform
