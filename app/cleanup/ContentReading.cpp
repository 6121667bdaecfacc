/*
 * Supplies the primitives the content comparison reads and hashes with: a SHA-256 context that can
 * be copied partway through, a descriptor opened read-only without following a final link,
 * positioned reads that retry on interruption, a hole probe through SEEK_DATA, and one prefaulted
 * 1 MiB buffer per thread. feedWholeFile combines them, reading 256 KiB pieces into the thread
 * buffer at rising offsets and feeding each to a DigestContext, with the cancellation token
 * checked before every piece.
 */
#include "cleanup/ContentReading.h"

#include "cleanup/ContentHasher.h"
#include "platform/NoAtimeOpen.h"

#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <memory>
#include <new>
#include <utility>

namespace contentreading {

DigestContext::DigestContext()
    : m_context(EVP_MD_CTX_new())
{
    EVP_DigestInit_ex(m_context, EVP_sha256(), nullptr);
}

DigestContext::DigestContext(const DigestContext& other)
    : m_context(EVP_MD_CTX_new())
{
    // EVP_MD_CTX_copy_ex copies the running state, so later feeds to the copy continue from
    // everything the original had taken.
    EVP_MD_CTX_copy_ex(m_context, other.m_context);
}

DigestContext::DigestContext(DigestContext&& other) noexcept
    : m_context(other.m_context)
{
    other.m_context = nullptr;
}

DigestContext& DigestContext::operator=(DigestContext&& other) noexcept
{
    // Swapping hands this object's old context to `other`, whose destructor then frees it.
    std::swap(m_context, other.m_context);
    return *this;
}

DigestContext::~DigestContext()
{
    EVP_MD_CTX_free(m_context);
}

void DigestContext::feed(const void* data, std::size_t length)
{
    EVP_DigestUpdate(m_context, data, length);
}

std::string DigestContext::finish()
{
    unsigned char digest[EVP_MAX_MD_SIZE];
    unsigned int length = 0;
    EVP_DigestFinal_ex(m_context, digest, &length);
    return ContentHasher::hexDigest(digest, length);
}

OpenFile::OpenFile(const std::string& path, int folderFd)
    : m_fd(platform::openNoAtime(folderFd, path.c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC | O_NOCTTY | O_NONBLOCK))
{
}

OpenFile::~OpenFile()
{
    if (m_fd >= 0)
        ::close(m_fd);
}

OpenFile::OpenFile(OpenFile&& other) noexcept
    : m_fd(other.m_fd)
{
    other.m_fd = -1;
}

std::optional<OpenFile::RegularStatus> OpenFile::regularStatus() const
{
    struct stat status {};
    if (m_fd < 0 || ::fstat(m_fd, &status) != 0 || !S_ISREG(status.st_mode))
        return std::nullopt;
    // st_blocks counts 512-byte units: a 10,000-byte file with 8 blocks covers only 4,096 bytes,
    // so it may have holes.
    return RegularStatus{std::int64_t(status.st_size), std::int64_t(status.st_blocks) * 512 < std::int64_t(status.st_size)};
}

std::optional<std::int64_t> OpenFile::regularFileSize() const
{
    const auto status = regularStatus();
    return status ? std::optional<std::int64_t>(status->size) : std::nullopt;
}

ssize_t readAt(int fd, char* buffer, std::size_t length, std::int64_t offset)
{
    std::size_t done = 0;
    while (done < length) {
        // pread leaves the descriptor's file offset untouched; a partial read just continues at
        // offset plus what is done.
        const ssize_t got = ::pread(fd, buffer + done, length - done, off_t(offset + std::int64_t(done)));
        if (got < 0) {
            if (errno == EINTR)
                continue;
            return -1;
        }
        // Zero bytes means the end of the file, the only case where the count comes back short.
        if (got == 0)
            break;
        done += std::size_t(got);
    }
    return ssize_t(done);
}

std::int64_t holeEnd(int fd, std::int64_t offset, std::int64_t end)
{
    const off_t data = ::lseek(fd, off_t(offset), SEEK_DATA);
    // Any failure other than ENXIO returns `offset`, so the caller reads the range as data.
    if (data < 0)
        return errno == ENXIO ? end : offset;  // ENXIO: nothing but hole up to the end of the file
    // Data at 65,536 with `end` 32,768 gives 32,768: the hole is cut at the caller's limit.
    return std::min<std::int64_t>(std::int64_t(data), end);
}

namespace {

// Memory mapped with its pages in place: a page fault costs more than zeroing
// the page, so the pages are all made at once instead of one fault each.
struct PopulatedMemory {
    explicit PopulatedMemory(std::size_t length)
        : length(length)
        , bytes(static_cast<char*>(::mmap(nullptr, length, PROT_READ | PROT_WRITE,
                                          MAP_PRIVATE | MAP_ANONYMOUS | MAP_POPULATE, -1, 0)))
    {
        if (bytes == MAP_FAILED)
            throw std::bad_alloc();
    }
    ~PopulatedMemory() { ::munmap(bytes, length); }
    PopulatedMemory(const PopulatedMemory&) = delete;
    PopulatedMemory& operator=(const PopulatedMemory&) = delete;

    std::size_t length;
    char* bytes;
};

} // namespace

char* threadBuffer()
{
    // Built on each thread's first call and unmapped when that thread exits.
    thread_local const PopulatedMemory buffer(threadBufferBytes);
    return buffer.bytes;
}

bool feedWholeFile(int fd, DigestContext& digest, std::optional<std::int64_t> expected,
                   const CancellationToken& token, std::int64_t* length)
{
    // Chunks that stay in the core's cache between the copy and the digest.
    constexpr std::size_t chunkBytes = 256u << 10;
    char* const buffer = threadBuffer();
    std::int64_t total = 0;
    for (;;) {
        if (token.isCancelled())
            return false;
        // Every piece lands at the buffer's start; 256 KiB fits well within the 1 MiB buffer.
        const ssize_t got = readAt(fd, buffer, chunkBytes, total);
        if (got < 0)
            return false;
        if (got == 0)
            break;
        digest.feed(buffer, std::size_t(got));
        total += got;
        // A file that grew stops at once, e.g. expected 1,000 with 1,500 read fails without
        // reading further.
        if (expected && total > *expected)
            return false;
    }
    if (length)
        *length = total;
    // A file shorter than expected ends at a zero read and fails here.
    return !expected || total == *expected;
}

} // namespace contentreading
