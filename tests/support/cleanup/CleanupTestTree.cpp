/*
 * Builds and inspects file trees for the cleanup tests with plain POSIX calls. It covers folders,
 * files of repeatable pseudo-random or sparse content, patched bytes, timestamps and symbolic
 * links. It also builds chains of nested folders reached through directory descriptors, so no long
 * path is ever formed, and sets scoped descriptor limits and mounts. Most helpers throw
 * std::runtime_error on failure. readAll and removeTree fail quietly, and exists only answers.
 */
#include "support/cleanup/CleanupTestTree.h"

#include "platform/SafeRemoval.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDir>
#include <QProcess>
#include <QStandardPaths>

#include <fcntl.h>
#include <sys/mount.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <cstdlib>
#include <stdexcept>
#include <vector>

namespace cleanuptest {

void makeFolder(const std::string& path)
{
    std::string partial;
    // Each prefix that ends before a '/' and the whole path are created in turn; for example,
    // "/a/b" tries "/a" and then "/a/b". Starting at 1 skips the empty prefix before a leading
    // '/', and folders that already exist are accepted.
    for (size_t i = 1; i <= path.size(); ++i) {
        if (i == path.size() || path[i] == '/') {
            partial = path.substr(0, i);
            if (::mkdir(partial.c_str(), 0755) != 0 && errno != EEXIST)
                throw std::runtime_error("mkdir " + partial);
        }
    }
}

namespace {

void makeParent(const std::string& path)
{
    // The parent is everything before the last '/'.
    makeFolder(path.substr(0, path.find_last_of('/')));
}

} // namespace

void writePatternFile(const std::string& path, std::int64_t size, unsigned seed)
{
    makeParent(path);
    const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    if (fd < 0)
        throw std::runtime_error("open " + path);
    // The file is filled in blocks of 64 KiB. The generator's state carries across blocks, so the
    // content does not repeat every block, and the same seed always gives the same bytes.
    std::vector<char> block(1 << 16);
    std::int64_t written = 0;
    std::uint32_t state = seed * 2654435761u + 1;
    while (written < size) {
        for (char& c : block) {
            state = state * 1664525u + 1013904223u;
            // Each byte is the top byte of the new 32-bit state.
            c = char(state >> 24);
        }
        // The last chunk is shorter; for example, a size of 100000 writes 65536 and then 34464
        // bytes. A size of 0 writes nothing and leaves an empty file.
        const size_t chunk = size_t(std::min<std::int64_t>(std::int64_t(block.size()), size - written));
        if (::write(fd, block.data(), chunk) != ssize_t(chunk))
            throw std::runtime_error("write " + path);
        written += std::int64_t(chunk);
    }
    ::close(fd);
}

void writeSparseFile(const std::string& path, std::int64_t size)
{
    makeParent(path);
    const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    // ftruncate sets the size without writing data, so on file systems with holes the file has its
    // length but no written blocks.
    if (fd < 0 || ::ftruncate(fd, size) != 0)
        throw std::runtime_error("sparse " + path);
    ::close(fd);
}

void patchByte(const std::string& path, std::int64_t offset, char value)
{
    // No O_CREAT or O_TRUNC: the file must exist, and only the byte at `offset` changes.
    const int fd = ::open(path.c_str(), O_WRONLY);
    if (fd < 0 || ::pwrite(fd, &value, 1, offset) != 1)
        throw std::runtime_error("patch " + path);
    ::close(fd);
}

void setAge(const std::string& path, double secondsAgo)
{
    struct timespec now {};
    ::clock_gettime(CLOCK_REALTIME, &now);
    // Both access and modification time become now minus `secondsAgo`, with the fraction kept as
    // nanoseconds; for example, 1.5 gives one and a half seconds ago.
    const double when = double(now.tv_sec) + double(now.tv_nsec) / 1e9 - secondsAgo;
    struct timespec times[2];
    times[0].tv_sec = time_t(when);
    times[0].tv_nsec = long((when - double(times[0].tv_sec)) * 1e9);
    times[1] = times[0];
    // AT_SYMLINK_NOFOLLOW sets a link's own times, not its target's.
    if (::utimensat(AT_FDCWD, path.c_str(), times, AT_SYMLINK_NOFOLLOW) != 0)
        throw std::runtime_error("utimensat " + path);
}

void makeLink(const std::string& target, const std::string& link)
{
    makeParent(link);
    // The link is made even when `target` does not exist.
    if (::symlink(target.c_str(), link.c_str()) != 0)
        throw std::runtime_error("symlink " + link);
}

bool exists(const std::string& path)
{
    struct stat status {};
    // lstat, so a link whose target is missing still counts as existing.
    return ::lstat(path.c_str(), &status) == 0;
}

std::string readAll(const std::string& path)
{
    std::string text;
    const int fd = ::open(path.c_str(), O_RDONLY);
    // A missing or unreadable file gives empty text, the same as an empty file.
    if (fd < 0)
        return text;
    char buffer[4096];
    ssize_t got;
    while ((got = ::read(fd, buffer, sizeof buffer)) > 0)
        text.append(buffer, size_t(got));
    ::close(fd);
    return text;
}

void removeTree(const std::string& path)
{
    std::error_code ignored;
    std::filesystem::remove_all(path, ignored);
}

void makeDeepChain(const std::string& root, int depth, const std::string& name, std::int64_t bottomSize)
{
    makeFolder(root);
    int fd = ::open(root.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    // Each level is created and opened relative to the previous one's descriptor, so no path
    // longer than `name` is ever passed. At most two descriptors are open at once, and O_NOFOLLOW
    // refuses a link in place of a level. Existing levels are reused, and a root or level that
    // cannot be opened ends the loop and makes the bottom step throw.
    for (int level = 0; fd >= 0 && level < depth; ++level) {
        if (::mkdirat(fd, name.c_str(), 0755) != 0 && errno != EEXIST)
            throw std::runtime_error("mkdirat in a deep chain");
        const int next = ::openat(fd, name.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
        ::close(fd);
        fd = next;
    }
    // bottom.txt gets `bottomSize` bytes through ftruncate, with nothing written.
    const int file = fd < 0 ? -1 : ::openat(fd, "bottom.txt", O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    if (file < 0 || ::ftruncate(file, bottomSize) != 0)
        throw std::runtime_error("deep chain bottom");
    ::close(file);
    ::close(fd);
}

// The XXXXXX suffix is the QTemporaryDir template form.
QString deepTreeTemplate(const QString& name)
{
    // Not below /dev (such as /dev/shm): a home there is a system folder the
    // cleanup refuses before it walks anything.
    return QDir::tempPath() + u'/' + name + QStringLiteral("-XXXXXX");
}

int chainDepth(const std::string& root, const std::string& name)
{
    int depth = 0;
    int fd = ::open(root.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    // Counts the nested `name` folders that can be opened from `root`; for example, after
    // makeDeepChain(root, 3, "d") it returns 3. The count stops at the first level that is
    // missing, not a folder, or a link, and a missing root gives 0.
    while (fd >= 0) {
        const int next = ::openat(fd, name.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
        ::close(fd);
        fd = next;
        if (fd >= 0)
            ++depth;
    }
    return depth;
}

void removeDeepTree(const std::string& path)
{
    platform::SafeRemoval().removeItem(path, "/");
}

DescriptorLimit::DescriptorLimit(unsigned long limit)
{
    struct rlimit current {};
    ::getrlimit(RLIMIT_NOFILE, &current);
    // Only the soft limit changes and the hard limit is kept; a limit above the hard one makes
    // setrlimit fail and the constructor throw.
    m_previous = current.rlim_cur;
    current.rlim_cur = limit;
    if (::setrlimit(RLIMIT_NOFILE, &current) != 0)
        throw std::runtime_error("setrlimit");
}

DescriptorLimit::~DescriptorLimit()
{
    struct rlimit current {};
    ::getrlimit(RLIMIT_NOFILE, &current);
    // Restores the soft limit from before the object; the hard limit is left as it is.
    current.rlim_cur = m_previous;
    ::setrlimit(RLIMIT_NOFILE, &current);
}

void mountOver(const std::string& source, const std::string& target)
{
    // An empty `source` mounts a new tmpfs over `target`; otherwise `source` is bind-mounted
    // there. Nothing here unmounts it, and the error text carries strerror(errno).
    const int result = source.empty() ? ::mount("none", target.c_str(), "tmpfs", 0, nullptr)
                                      : ::mount(source.c_str(), target.c_str(), nullptr, MS_BIND, nullptr);
    if (result != 0)
        throw std::runtime_error("mount over " + target + ": " + std::strerror(errno));
}

} // namespace cleanuptest
