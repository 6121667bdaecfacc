#pragma once

#include "shared/async/CancellationToken.h"

#include <openssl/evp.h>

#include <fcntl.h>
#include <sys/types.h>

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>

// The reading side of the duplicate scan's content comparison, shared by
// ContentHasher's aspects.
namespace contentreading {

// A SHA-256 computation.
class DigestContext {
public:
    DigestContext();
    ~DigestContext();
    // A copy goes on from the same state: files equal so far share what they
    // have been fed, and a set that splits gives each part a copy.
    DigestContext(const DigestContext& other);
    DigestContext(DigestContext&& other) noexcept;
    DigestContext& operator=(const DigestContext&) = delete;
    DigestContext& operator=(DigestContext&& other) noexcept;

    void feed(const void* data, std::size_t length);
    // The digest as 64 lower-case hexadecimal digits.
    std::string finish();

private:
    EVP_MD_CTX* m_context;
};

// A user's file opened for reading: never through a final symbolic link,
// never blocking on a FIFO, and without updating its access time, which the
// scans take for its last use.
class OpenFile {
public:
    explicit OpenFile(const std::string& path, int folderFd = AT_FDCWD);
    ~OpenFile();
    OpenFile(OpenFile&& other) noexcept;
    OpenFile& operator=(OpenFile&&) = delete;
    OpenFile(const OpenFile&) = delete;
    OpenFile& operator=(const OpenFile&) = delete;

    int fd() const { return m_fd; }
    // What one fstat() tells of a regular file; nothing for anything else.
    struct RegularStatus {
        std::int64_t size;
        // Its allocated blocks cover less than its length. A file whose blocks
        // cover it is read as data throughout, never asked where its holes
        // are: a hole it might still have (beside blocks allocated past its
        // end) reads as zeros all the same.
        bool mayHaveHoles;
    };
    std::optional<RegularStatus> regularStatus() const;
    // Its length when it is a regular file; nothing for anything else.
    std::optional<std::int64_t> regularFileSize() const;

private:
    int m_fd;
};

// Reads up to `length` bytes at `offset`; returns the count (short only at
// the end of the file) or -1.
ssize_t readAt(int fd, char* buffer, std::size_t length, std::int64_t offset);

// Where the file's next written data starts at or after `offset`, at most
// `end`: the range [offset, result) is a hole, which reads as zeros. `offset`
// itself when there is data there or the file system cannot tell.
std::int64_t holeEnd(int fd, std::int64_t offset, std::int64_t end);

// The calling thread's read buffer, allocated once per thread and reused by
// every read it makes: allocating and zero-filling buffers per read once took
// most of the duplicate scan's time. Never hold it across a call that uses it.
constexpr std::size_t threadBufferBytes = 1u << 20;
char* threadBuffer();

// Streams a whole open file from its start into the digest; false on a read
// error, a cancel, or a length other than `expected` (when given).
bool feedWholeFile(int fd, DigestContext& digest, std::optional<std::int64_t> expected,
                   const CancellationToken& token, std::int64_t* length = nullptr);

} // namespace contentreading
