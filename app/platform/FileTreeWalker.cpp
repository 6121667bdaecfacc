#include "platform/FileTreeWalker.h"

#include "platform/NoAtimeOpen.h"

#include <dirent.h>
#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <vector>

namespace platform {

namespace {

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

bool folderIsWritable(int parentFd, const char* name)
{
    return ::faccessat(parentFd, name, W_OK | X_OK, AT_EACCESS) == 0;
}

bool mayRemoveFrom(const struct stat& folder, bool folderWritable, uid_t ownerOfEntry)
{
    if (!folderWritable)
        return false;
    if (!(folder.st_mode & S_ISVTX))
        return true;
    const uid_t me = ::geteuid();
    return me == 0 || ownerOfEntry == me || folder.st_uid == me;
}

struct RawEntry {
    std::string name;
    unsigned char type;
};

std::string joinPath(const std::string& folder, std::string_view name)
{
    std::string path;
    path.reserve(folder.size() + 1 + name.size());
    path += folder;
    if (path.empty() || path.back() != '/')
        path += '/';
    path += name;
    return path;
}

} // namespace

WalkEntry::WalkEntry(int parentFd, const std::string& path, std::string_view name, WalkEntryKind kind,
                     int depth, const struct stat* parentStatus, bool parentWritable)
    : m_parentFd(parentFd)
    , m_path(path)
    , m_name(name)
    , m_kind(kind)
    , m_depth(depth)
    , m_parentStatus(parentStatus)
    , m_parentWritable(parentWritable)
{
}

const struct statx* WalkEntry::status() const
{
    if (!m_statusRead) {
        m_statusRead = true;
        struct statx buffer {};
        const std::string name(m_name);
        if (::statx(m_parentFd, name.c_str(), AT_SYMLINK_NOFOLLOW | AT_NO_AUTOMOUNT,
                    STATX_BASIC_STATS | STATX_BTIME, &buffer) == 0)
            m_status = buffer;
    }
    return m_status ? &*m_status : nullptr;
}

bool WalkEntry::isDeletable() const
{
    if (!m_parentWritable || !m_parentStatus)
        return false;
    if (!(m_parentStatus->st_mode & S_ISVTX))
        return true;
    const struct statx* own = status();
    if (!own)
        return false;
    return mayRemoveFrom(*m_parentStatus, m_parentWritable, own->stx_uid);
}

FileTreeWalker::FileTreeWalker(FileTreeWalkOptions options)
    : m_options(options)
{
}

void FileTreeWalker::setInvalidNameReporter(InvalidNameReporter reporter)
{
    m_invalidNameReporter = std::move(reporter);
}

namespace {

// A trailing slash would make open() resolve a final symbolic link.
std::string withoutTrailingSlash(std::string path)
{
    while (path.size() > 1 && path.back() == '/')
        path.pop_back();
    return path;
}

} // namespace

bool FileTreeWalker::walk(const std::string& givenRoot, const Visitor& visitor) const
{
    const std::string root = withoutTrailingSlash(givenRoot);
    const int fd = openNoAtime(root.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    if (fd < 0)
        return false;
    bool stopped = false;
    return walkFolder(fd, root, 0, true, visitor, stopped);
}

bool FileTreeWalker::list(const std::string& givenRoot, const Visitor& visitor) const
{
    const std::string root = withoutTrailingSlash(givenRoot);
    const int fd = openNoAtime(root.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    if (fd < 0)
        return false;
    bool stopped = false;
    return walkFolder(fd, root, 0, false, visitor, stopped);
}

// Takes ownership of `folderFd`.
bool FileTreeWalker::walkFolder(int folderFd, const std::string& folderPath, int depth, bool recursive,
                                const Visitor& visitor, bool& stopped) const
{
    struct stat folderStatus {};
    if (::fstat(folderFd, &folderStatus) != 0) {
        ::close(folderFd);
        return false;
    }
    const bool writable = ::faccessat(folderFd, ".", W_OK | X_OK, AT_EACCESS) == 0;

    // Read the names first so that descending never interleaves with this stream.
    const int streamFd = ::dup(folderFd);
    DIR* stream = streamFd >= 0 ? ::fdopendir(streamFd) : nullptr;
    if (!stream) {
        if (streamFd >= 0)
            ::close(streamFd);
        ::close(folderFd);
        return false;
    }
    std::vector<RawEntry> entries;
    while (const dirent* item = ::readdir(stream)) {
        const std::string_view name(item->d_name);
        if (name == "." || name == "..")
            continue;
        if (m_options.skipHidden && name.front() == '.')
            continue;
        entries.push_back({std::string(name), item->d_type});
    }
    ::closedir(stream);
    // Name order makes every walk, and so every finding list, reproducible.
    std::sort(entries.begin(), entries.end(), [](const RawEntry& a, const RawEntry& b) { return a.name < b.name; });

    for (const RawEntry& raw : entries) {
        if (stopped)
            break;
        const std::string path = joinPath(folderPath, raw.name);
        if (!m_options.includeInvalidNames && !isValidUtf8(raw.name)) {
            if (m_invalidNameReporter)
                m_invalidNameReporter(path);
            continue;
        }
        std::optional<WalkEntryKind> kind = kindFromDirentType(raw.type);
        if (!kind) {
            struct statx probe {};
            if (::statx(folderFd, raw.name.c_str(), AT_SYMLINK_NOFOLLOW | AT_NO_AUTOMOUNT, STATX_TYPE, &probe) != 0)
                continue;
            kind = kindFromMode(probe.stx_mode);
        }
        const WalkEntry entry(folderFd, path, raw.name, *kind, depth, &folderStatus, writable);
        const WalkDecision decision = visitor(entry);
        if (decision == WalkDecision::Stop) {
            stopped = true;
            break;
        }
        if (decision == WalkDecision::SkipChildren || !recursive || entry.kind() != WalkEntryKind::Directory)
            continue;
        const int childFd =
            openNoAtime(folderFd, raw.name.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
        if (childFd < 0)
            continue;  // unreadable, or replaced by a link since it was listed
        walkFolder(childFd, path, depth + 1, true, visitor, stopped);
    }
    ::close(folderFd);
    return true;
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
    struct stat folderStatus {};
    struct stat own {};
    if (::stat(folder.c_str(), &folderStatus) != 0 || ::lstat(path.c_str(), &own) != 0)
        return false;
    return mayRemoveFrom(folderStatus, folderIsWritable(AT_FDCWD, folder.c_str()), own.st_uid);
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
