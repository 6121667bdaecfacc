#include "cleanup/ContentHasher.h"

#include "platform/FileTreeWalker.h"
#include "platform/NoAtimeOpen.h"

#include <openssl/evp.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <memory>
#include <vector>

namespace {

struct DigestContext {
    DigestContext() : context(EVP_MD_CTX_new()) { EVP_DigestInit_ex(context, EVP_sha256(), nullptr); }
    ~DigestContext() { EVP_MD_CTX_free(context); }
    DigestContext(const DigestContext&) = delete;
    DigestContext& operator=(const DigestContext&) = delete;

    void feed(const void* data, std::size_t length) { EVP_DigestUpdate(context, data, length); }
    std::string finish()
    {
        unsigned char digest[EVP_MAX_MD_SIZE];
        unsigned int length = 0;
        EVP_DigestFinal_ex(context, digest, &length);
        return ContentHasher::hexDigest(digest, length);
    }

    EVP_MD_CTX* context;
};

class OpenFile {
public:
    explicit OpenFile(const std::string& path, int atFd = AT_FDCWD)
        // Reading must not update the access time the scans take for last use.
        : m_fd(platform::openNoAtime(atFd, path.c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC | O_NOCTTY | O_NONBLOCK))
    {
    }
    ~OpenFile()
    {
        if (m_fd >= 0)
            ::close(m_fd);
    }
    OpenFile(const OpenFile&) = delete;
    OpenFile& operator=(const OpenFile&) = delete;

    bool isRegularFile() const
    {
        struct stat status {};
        return m_fd >= 0 && ::fstat(m_fd, &status) == 0 && S_ISREG(status.st_mode);
    }
    int fd() const { return m_fd; }

private:
    int m_fd;
};

// Reads up to `length` bytes at `offset`; returns the count or -1.
ssize_t readAt(int fd, char* buffer, std::size_t length, off_t offset)
{
    std::size_t done = 0;
    while (done < length) {
        const ssize_t got = ::pread(fd, buffer + done, length - done, offset + off_t(done));
        if (got < 0) {
            if (errno == EINTR)
                continue;
            return -1;
        }
        if (got == 0)
            break;
        done += std::size_t(got);
    }
    return ssize_t(done);
}

// Streams a whole open file into the digest; false on a read error, a cancel, or
// a length other than `expected` (when given).
bool feedWholeFile(int fd, DigestContext& digest, std::optional<std::int64_t> expected, const CancellationToken& token,
                   std::int64_t* length = nullptr)
{
    constexpr std::size_t bufferSize = 1 << 20;
    thread_local std::unique_ptr<char[]> buffer(new char[bufferSize]);
    ::posix_fadvise(fd, 0, 0, POSIX_FADV_SEQUENTIAL);
    std::int64_t total = 0;
    for (;;) {
        if (token.isCancelled())
            return false;
        const ssize_t got = ::read(fd, buffer.get(), bufferSize);
        if (got < 0) {
            if (errno == EINTR)
                continue;
            return false;
        }
        if (got == 0)
            break;
        digest.feed(buffer.get(), std::size_t(got));
        total += got;
        if (expected && total > *expected)
            return false;
    }
    if (length)
        *length = total;
    return !expected || total == *expected;
}

} // namespace

std::string ContentHasher::hexDigest(const unsigned char* digest, std::size_t length)
{
    static constexpr char digits[] = "0123456789abcdef";
    std::string text(length * 2, '0');
    for (std::size_t i = 0; i < length; ++i) {
        text[2 * i] = digits[digest[i] >> 4];
        text[2 * i + 1] = digits[digest[i] & 0x0F];
    }
    return text;
}

std::optional<std::string> ContentHasher::wholeFileHash(const std::string& path, std::int64_t recordedSize,
                                                        const CancellationToken& token)
{
    OpenFile file(path);
    if (!file.isRegularFile())
        return std::nullopt;
    DigestContext digest;
    if (!feedWholeFile(file.fd(), digest, recordedSize, token))
        return std::nullopt;
    return digest.finish();
}

std::optional<std::string> ContentHasher::headAndTailHash(const std::string& path)
{
    OpenFile file(path);
    if (!file.isRegularFile())
        return std::nullopt;
    std::vector<char> chunk(chunkSize);
    DigestContext digest;
    const ssize_t head = readAt(file.fd(), chunk.data(), chunk.size(), 0);
    if (head < 0)
        return std::nullopt;
    digest.feed(chunk.data(), std::size_t(head));
    const off_t length = ::lseek(file.fd(), 0, SEEK_END);
    if (length < 0)
        return std::nullopt;
    if (length > chunkSize) {
        const ssize_t tail = readAt(file.fd(), chunk.data(), chunk.size(), length - chunkSize);
        if (tail < 0)
            return std::nullopt;
        digest.feed(chunk.data(), std::size_t(tail));
    }
    return digest.finish();
}

std::vector<ContentHasher::EqualContent> ContentHasher::equalContents(const std::vector<std::string>& paths,
                                                                      std::int64_t size, const CancellationToken& token)
{
    struct Member {
        std::size_t index;
        std::unique_ptr<OpenFile> file;
        std::vector<char> chunk;
        ssize_t got = 0;
    };
    // Files whose bytes so far are equal, with the digest of those bytes.
    struct Class {
        std::vector<Member*> members;
        std::unique_ptr<DigestContext> digest;
        std::int64_t total = 0;  // bytes fed so far
    };

    // Memory stays near 1 MiB per set and thread whatever the set's size.
    const std::size_t chunkBytes = paths.size() <= 4 ? (1u << 20) : paths.size() <= 16 ? (256u << 10) : (64u << 10);
    std::vector<Member> members;
    members.reserve(paths.size());
    for (std::size_t i = 0; i < paths.size(); ++i) {
        auto file = std::make_unique<OpenFile>(paths[i]);
        if (!file->isRegularFile())
            continue;
        ::posix_fadvise(file->fd(), 0, 0, POSIX_FADV_SEQUENTIAL);
        members.push_back({i, std::move(file), std::vector<char>(chunkBytes), 0});
    }
    std::vector<Class> active;
    if (members.size() >= 2) {
        Class all{{}, std::make_unique<DigestContext>(), 0};
        for (Member& member : members)
            all.members.push_back(&member);
        active.push_back(std::move(all));
    }

    std::vector<EqualContent> equal;
    off_t offset = 0;
    while (!active.empty()) {
        if (token.isCancelled())
            return {};
        std::vector<Class> next;
        for (Class& group : active) {
            std::vector<Class> parts;
            for (Member* member : group.members) {
                member->got = readAt(member->file->fd(), member->chunk.data(), member->chunk.size(), offset);
                if (member->got < 0)
                    continue;  // unreadable: out of every group
                Class* same = nullptr;
                for (Class& part : parts) {
                    const Member* first = part.members.front();
                    if (first->got == member->got
                        && std::memcmp(first->chunk.data(), member->chunk.data(), std::size_t(member->got)) == 0) {
                        same = &part;
                        break;
                    }
                }
                if (same) {
                    same->members.push_back(member);
                } else {
                    // A new branch continues from the common prefix's digest.
                    auto digest = std::make_unique<DigestContext>();
                    EVP_MD_CTX_copy_ex(digest->context, group.digest->context);
                    parts.push_back({{member}, std::move(digest), group.total});
                }
            }
            for (Class& part : parts) {
                if (part.members.size() < 2)
                    continue;
                const Member* first = part.members.front();
                if (first->got == 0) {
                    if (part.total == size) {
                        EqualContent found{part.digest->finish(), {}};
                        for (const Member* member : part.members)
                            found.members.push_back(member->index);
                        equal.push_back(std::move(found));
                    }
                    continue;
                }
                part.digest->feed(first->chunk.data(), std::size_t(first->got));
                part.total += first->got;
                if (part.total <= size)  // longer than the walk recorded: changed since
                    next.push_back(std::move(part));
            }
        }
        active = std::move(next);
        offset += off_t(chunkBytes);
    }
    return equal;
}

std::optional<std::string> ContentHasher::packageHash(const std::string& path, const CancellationToken& token)
{
    struct Line {
        std::string relativePath;
        std::string text;
    };
    std::vector<Line> lines;
    bool failed = false;
    // Every member counts, hidden ones and odd names included: two packages
    // that differ only in a hidden file are not copies, and deleting one of
    // them would lose what only it holds.
    platform::FileTreeWalker walker(platform::FileTreeWalkOptions{.skipHidden = false, .includeInvalidNames = true});
    const bool opened = walker.walk(path, [&](const platform::WalkEntry& entry) {
        if (token.isCancelled()) {
            failed = true;
            return platform::WalkDecision::Stop;
        }
        std::string relative = entry.path().substr(path.size());
        // The path's length first: a name may hold ":" or a line feed, and must
        // never read as the end of its line and the start of another.
        std::string text = std::to_string(relative.size()) + ":" + relative;
        const struct statx* status = entry.status();
        switch (entry.kind()) {
        case platform::WalkEntryKind::Directory:
            text += ":/";
            break;
        case platform::WalkEntryKind::RegularFile: {
            const std::string name(entry.name());
            OpenFile file(name, entry.parentFd());
            DigestContext digest;
            std::int64_t length = 0;
            if (!file.isRegularFile() || !feedWholeFile(file.fd(), digest, std::nullopt, token, &length)) {
                failed = true;
                return platform::WalkDecision::Stop;
            }
            text += ":" + std::to_string(length) + ":" + digest.finish();
            break;
        }
        case platform::WalkEntryKind::SymbolicLink: {
            std::vector<char> target(4096);
            const std::string name(entry.name());
            const ssize_t got = ::readlinkat(entry.parentFd(), name.c_str(), target.data(), target.size());
            if (got < 0) {
                failed = true;
                return platform::WalkDecision::Stop;
            }
            text += ":->" + std::to_string(got) + ":" + std::string(target.data(), std::size_t(got));
            break;
        }
        case platform::WalkEntryKind::Other:
            text += ":" + std::to_string(status ? status->stx_size : 0);
            break;
        }
        lines.push_back({std::move(relative), std::move(text)});
        return platform::WalkDecision::Continue;
    });
    if (!opened || failed)
        return std::nullopt;
    std::sort(lines.begin(), lines.end(),
              [](const Line& a, const Line& b) { return a.relativePath < b.relativePath; });
    DigestContext digest;
    for (const Line& line : lines) {
        digest.feed(line.text.data(), line.text.size());
        digest.feed("\n", 1);
    }
    return digest.finish();
}
