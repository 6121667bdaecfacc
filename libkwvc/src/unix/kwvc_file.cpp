/*
 * Wraps POSIX file calls to read whole files into NUL-terminated buffers, write files either
 * directly or through a fsynced temporary renamed into place, open streams and map files into
 * memory. Failures become library codes: error_or passes the errno of the failing call through
 * map_system_error with a fallback chosen per call, which is why errno is cleared before each call
 * whose error is mapped. A mapping keeps its descriptor open until kwvc_file_unmap.
 */
#include "unix/kwvc_file.h"

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <string>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include "kwvapora.h"
#include "unix/unix_error.h"

// errno is 0 when no system call failed (a null path, for example), and then the fallback itself
// is returned.
static int error_or(int fallback) { return errno ? map_system_error(errno, fallback) : fallback; }

int kwvc_file_identity(const char *path, file_identity *out, uint64_t *out_size)
{
    struct stat st;
    errno = 0;
    if (!path || stat(path, &st) != 0)
        return error_or(2);
    if (out)
        *out = {st.st_dev, st.st_mode, st.st_nlink, st.st_ino};
    if (out_size)
        *out_size = (uint64_t)st.st_size;
    return 0;
}

// Reads at most the size fstat reported into a buffer one byte longer for the terminating NUL, so
// an empty file yields a one-byte empty string; the caller frees *out. With maximum 4096, a
// 5000-byte file returns KWVAPORA_EOVERFLOW. The UINT32_MAX bound keeps the length representable
// in *out_length.
int kwvc_file_read(const char *path, char **out, uint32_t *out_length, uint64_t maximum)
{
    if (!path || !out)
        return KWVAPORA_EINVAL;
    *out = nullptr;
    errno = 0;
    int fd = open(path, O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return error_or(errno == ENOENT ? 2 : 1);
    struct stat st;
    if (fstat(fd, &st) != 0) {
        int rc = error_or(2);
        close(fd);
        return rc;
    }
    if ((uint64_t)st.st_size > maximum || (uint64_t)st.st_size >= UINT32_MAX) {
        close(fd);
        return KWVAPORA_EOVERFLOW;
    }
    size_t size = (size_t)st.st_size;
    char *data = static_cast<char *>(malloc(size + 1));
    if (!data) {
        close(fd);
        return KWVAPORA_ENOMEM;
    }
    size_t done = 0;
    // Stops early if the file shrank after fstat; *out_length reports the bytes actually read.
    while (done < size) {
        ssize_t got = read(fd, data + done, size - done);
        if (got < 0 && errno == EINTR)
            continue;
        if (got <= 0)
            break;
        done += (size_t)got;
    }
    close(fd);
    data[done] = '\0';
    *out = data;
    if (out_length)
        *out_length = (uint32_t)done;
    return 0;
}

// Loops because write may put fewer bytes than asked. A zero-byte write counts as failure, so the
// loop cannot spin.
static int write_all(int fd, const void *data, size_t length)
{
    const char *p = static_cast<const char *>(data);
    while (length) {
        ssize_t put = write(fd, p, length);
        if (put < 0 && errno == EINTR)
            continue;
        if (put <= 0)
            return -1;
        p += put;
        length -= (size_t)put;
    }
    return 0;
}

// Truncates an existing file. If writing fails, the file is removed so that no partial contents
// are left at path.
int kwvc_file_write(const char *path, const void *data, size_t length)
{
    errno = 0;
    int fd = open(path, O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0640);
    if (fd < 0)
        return error_or(1);
    if (write_all(fd, data, length) != 0) {
        int rc = error_or(28);
        close(fd);
        unlink(path);
        return rc;
    }
    close(fd);
    return 0;
}

int kwvc_file_write_atomic(const char *path, const void *data, size_t length)
{
    if (!path || !*path || !data || !length)
        return KWVAPORA_EINVAL;
    // The temporary sits beside the target, so rename stays within one filesystem and replaces the
    // target in one step. The pid keeps two processes from picking the same name.
    std::string temporary = std::string(path) + ".tmp." + std::to_string(getpid());
    // A fresh file only: never through a link someone planted at that name,
    // never into a file that exists already.
    errno = 0;
    int fd = open(temporary.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0640);
    if (fd < 0)
        return error_or(1);
    // fsync comes before rename so that the final name never points at data not yet on disk.
    if (write_all(fd, data, length) != 0 || fsync(fd) != 0) {
        int rc = error_or(28);
        close(fd);
        unlink(temporary.c_str());
        return rc;
    }
    close(fd);
    errno = 0;
    if (rename(temporary.c_str(), path) != 0) {
        int rc = error_or(KWVAPORA_EWRITE);
        unlink(temporary.c_str());
        return rc;
    }
    return 0;
}

// The caller closes the stream with fclose.
int kwvc_file_open_stream(const char *path, const char *mode, FILE **out)
{
    if (!path || !mode || !out)
        return KWVAPORA_EINVAL;
    errno = 0;
    *out = fopen(path, mode);
    return *out ? 0 : error_or(2);
}

int kwvc_file_map(const char *path, bool writable, bool shared, kwvc_mapping *out)
{
    if (!path || !out)
        return KWVAPORA_EINVAL;
    *out = {nullptr, 0, -1};
    int fd = open(path, (writable ? O_RDWR : O_RDONLY) | O_CLOEXEC);
    if (fd < 0)
        return KWVAPORA_EOPEN;
    struct stat st;
    if (fstat(fd, &st) != 0) {
        close(fd);
        return KWVAPORA_EOPEN;
    }
    size_t length = (size_t)st.st_size;
    void *data = nullptr;
    // mmap rejects a zero length, so an empty file succeeds with null data and an open descriptor.
    if (length) {
        data = mmap(nullptr, length, PROT_READ | (writable ? PROT_WRITE : 0), shared ? MAP_SHARED : MAP_PRIVATE,
                    fd, 0);
        if (data == MAP_FAILED) {
            close(fd);
            return KWVAPORA_EMAP;
        }
    }
    *out = {data, length, fd};
    return 0;
}

// msync flushes writes to a shared mapping before it is unmapped. The final reset makes a second
// call do nothing.
void kwvc_file_unmap(kwvc_mapping *mapping)
{
    if (!mapping)
        return;
    if (mapping->data) {
        msync(mapping->data, mapping->length, MS_SYNC);
        munmap(mapping->data, mapping->length);
    }
    if (mapping->fd >= 0)
        close(mapping->fd);
    *mapping = {nullptr, 0, -1};
}
