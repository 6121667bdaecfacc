/*
 * Scans files and memory buffers against a signature database and applies whatever action a
 * callback picks for each detection. Initialization loads the database into a shared engine
 * context and publishes it under a reader-writer lock; each instance takes its own reference to
 * that context when it is created. scanPath opens the file from its folder without following links
 * and streams the opened size through DetectionRun via detect. report then gives the verdict to
 * the callback and deletes, quarantines or disinfects that same open file. Each instance's calls
 * are serialized by its mutex, and both scan entry points turn any exception into KW_E_IO.
 */
#include "ScanEngine.h"

#include "../common/FileIo.h"
#include "../common/QuarantineHandle.h"
#include "../common/Sha256.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstring>
#include <shared_mutex>
#include <vector>

namespace kwsdk {

namespace {

// One read size of 1 MiB: detect reuses a per-thread buffer of this size, and copyPrefix allocates
// one per call.
constexpr size_t readChunkBytes = 1 << 20;

// Initialization swaps currentContext under the exclusive lock; instances copy it under the shared
// lock. Replacing or resetting it leaves instances created earlier holding the context they
// started with.
std::shared_mutex engineMutex;
std::shared_ptr<const EngineContext> currentContext;

// The text is cut to KW_ERROR_BUFFER_SIZE - 1 bytes so a terminating NUL always fits; a null
// buffer is silently skipped.
void writeError(char* buffer, const std::string& text)
{
    if (!buffer)
        return;
    const size_t length = std::min(text.size(), size_t(KW_ERROR_BUFFER_SIZE - 1));
    std::memcpy(buffer, text.data(), length);
    buffer[length] = '\0';
}

// Accumulates one object's verdict while its bytes stream past.
class DetectionRun {
public:
    // Hashing is switched off when the database has no hashes: that saves the SHA-256 work and
    // lets decided() stop reading at the first pattern.
    DetectionRun(const SignatureDatabase& database, bool checkHashes, bool reportSuspicious)
        : m_database(database)
        , m_checkHashes(checkHashes && database.hasHashes())
        , m_reportSuspicious(reportSuspicious)
    {
    }

    void feed(const uint8_t* data, size_t size)
    {
        if (m_checkHashes)
            m_hash.update(data, size);
        // Once a pattern is found, the matcher is no longer fed, so only the first accepted
        // pattern ever counts.
        if (!m_patternFound && !m_database.matcher().empty()) {
            m_database.matcher().feed(m_state, data, size, m_offset, [&](uint32_t index, uint64_t end) {
                const Signature& signature = m_database.patternSignature(index);
                // Returning false makes the matcher keep looking past a suspicious pattern for one
                // that may be reported.
                if (signature.suspicious && !m_reportSuspicious)
                    return false;
                // The start is the end offset minus the pattern's length: a 4-byte pattern whose
                // end is offset 100 starts at byte 96. disinfectFile truncates the file there.
                m_patternFound = Detection{&signature, end - m_database.patternLength(index)};
                return true;
            });
        }
        m_offset += size;
    }

    // Reading further can change nothing once a pattern is found and no hash
    // could outrank it.
    bool decided() const { return m_patternFound && !m_checkHashes; }

    // A hash match outranks any pattern match. It carries no pattern start, so disinfectFile
    // refuses such a detection.
    std::optional<Detection> finish()
    {
        if (m_checkHashes) {
            const Signature* signature = m_database.findHash(m_hash.finish());
            if (signature && (!signature->suspicious || m_reportSuspicious))
                return Detection{signature, std::nullopt};
        }
        return m_patternFound;
    }

private:
    const SignatureDatabase& m_database;
    bool m_checkHashes;
    bool m_reportSuspicious;
    Sha256 m_hash;
    uint32_t m_state = 0;
    uint64_t m_offset = 0;
    std::optional<Detection> m_patternFound;
};

} // namespace

// Returns false only when a read fails; otherwise detection holds the verdict, or is empty when
// nothing matched. Reading stops at length bytes even if the file has grown since.
bool detect(const SignatureDatabase& database, int fd, uint64_t length, bool checkHashes, bool reportSuspicious,
            std::optional<Detection>& detection)
{
    DetectionRun run(database, checkHashes, reportSuspicious);
    thread_local std::vector<uint8_t> buffer(readChunkBytes);
    off_t offset = 0;
    while (uint64_t(offset) < length) {
        const size_t wanted = static_cast<size_t>(std::min<uint64_t>(buffer.size(), length - uint64_t(offset)));
        const ssize_t count = ::pread(fd, buffer.data(), wanted, offset);
        if (count < 0) {
            if (errno == EINTR)
                continue;
            return false;
        }
        // A file that shrank ends the loop early, and the verdict covers the bytes that were
        // actually read.
        if (count == 0)
            break;
        run.feed(buffer.data(), static_cast<size_t>(count));
        offset += count;
        // Stopping early is allowed only when no hash is pending, because a hash needs every byte.
        if (run.decided())
            break;
    }
    detection = run.finish();
    return true;
}

// The whole buffer is fed in one call, so the early stop through decided() does not apply here.
std::optional<Detection> detectInMemory(const SignatureDatabase& database, const uint8_t* data, size_t size,
                                        bool checkHashes, bool reportSuspicious)
{
    DetectionRun run(database, checkHashes, reportSuspicious);
    run.feed(data, size);
    return run.finish();
}

namespace {

// The object one ScanPath call works on, held open from the folder so that
// every action lands on the file that was scanned and on nothing else.
struct ScannedFile {
    std::string path;
    UniqueFd folder;
    std::string name;
    UniqueFd fd;
    struct stat status {};

    // The name still refers to the very file that was scanned, of the size
    // that was scanned, and is not a link.
    bool unchanged() const
    {
        // The name is stat'ed from the held folder without following links, and it must match the
        // device, inode and size taken when the file was opened.
        struct stat now {};
        return ::fstatat(folder.get(), name.c_str(), &now, AT_SYMLINK_NOFOLLOW) == 0 && S_ISREG(now.st_mode)
            && now.st_dev == status.st_dev && now.st_ino == status.st_ino && now.st_size == status.st_size;
    }
};

// The name is checked again just before unlinking, so a file put in its place after the scan is
// left alone.
int32_t deleteFile(const ScannedFile& file)
{
    if (!file.unchanged() || ::unlinkat(file.folder.get(), file.name.c_str(), 0) != 0)
        return KW_STATUS_SCAN_FAILED;
    return KW_STATUS_DELETED;
}

// The quarantine receives the open descriptor, not the path, so it stores the exact object that
// was scanned. removeOriginal distinguishes a move from a copy.
int32_t quarantineFile(const EngineContext& context, const ScannedFile& file, const Detection& detection,
                       int32_t status, bool removeOriginal)
{
    auto* header = static_cast<QuarantineHandleHeader*>(context.quarantine);
    // context.quarantine may be null when no handle was given at initialization; the magic check
    // keeps anything else from being cast and used.
    if (!header || header->magic != quarantineHandleMagic || !file.unchanged())
        return KW_STATUS_SCAN_FAILED;
    // 33 bytes: a 32-digit hexadecimal id plus its terminating NUL.
    char id[33] = {};
    if (header->ops->store(header, file.fd.get(), file.path.c_str(), detection.signature->name.c_str(), status,
                           context.quarantineMaxFileSize, id)
        != KW_OK)
        return KW_STATUS_SCAN_FAILED;
    if (!removeOriginal)
        return KW_STATUS_MOVED;
    // Only once the copy is safe does the original go; if it cannot go, the
    // copy goes instead, so a file is never in both places or in neither.
    if (!file.unchanged() || ::unlinkat(file.folder.get(), file.name.c_str(), 0) != 0) {
        header->ops->discard(header, id);
        return KW_STATUS_SCAN_FAILED;
    }
    return KW_STATUS_MOVED;
}

// Copies the first length bytes by offset, starting at 0. Reaching end of file before length
// counts as failure, so a shrunken file is never cured short.
bool copyPrefix(int from, int to, uint64_t length)
{
    std::vector<char> buffer(readChunkBytes);
    uint64_t copied = 0;
    while (copied < length) {
        const size_t wanted = static_cast<size_t>(std::min<uint64_t>(buffer.size(), length - copied));
        const ssize_t count = ::pread(from, buffer.data(), wanted, static_cast<off_t>(copied));
        if (count < 0 && errno == EINTR)
            continue;
        if (count <= 0 || !writeAll(to, buffer.data(), static_cast<size_t>(count)))
            return false;
        copied += static_cast<uint64_t>(count);
    }
    return true;
}

// Writes the repaired content beside the file and renames it over the
// original only when a fresh scan of it finds nothing.
int32_t disinfectFile(const EngineContext& context, const ScannedFile& file, const Detection& detection)
{
    // Only a truncate cure with a known pattern start can be applied, which rules out every
    // hash-only detection.
    if (detection.signature->cure != Cure::truncate || !detection.patternStart || !file.unchanged())
        return KW_STATUS_SCAN_FAILED;
    uint8_t random[6];
    if (!randomBytes(random, sizeof random))
        return KW_STATUS_SCAN_FAILED;
    // A hidden name beside the original: the original name is capped at 200 characters, so the
    // name is at most 1 + 200 + 8 + 12 = 221 bytes. It opens with O_EXCL, so an existing file is
    // never reused.
    const std::string temporary = "." + file.name.substr(0, 200) + ".kwcure-" + toHex(random, sizeof random);
    UniqueFd repaired(::openat(file.folder.get(), temporary.c_str(),
                               O_RDWR | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600));
    if (!repaired.valid())
        return KW_STATUS_SCAN_FAILED;
    const auto discard = [&] {
        ::unlinkat(file.folder.get(), temporary.c_str(), 0);
        return KW_STATUS_SCAN_FAILED;
    };
    // Keeps the bytes before the pattern. With a pattern start of 96, bytes 0 to 95 survive, and
    // the original permission bits carry over.
    if (!copyPrefix(file.fd.get(), repaired.get(), *detection.patternStart)
        || ::fchmod(repaired.get(), file.status.st_mode & 0777) != 0 || ::fsync(repaired.get()) != 0)
        return discard();
    std::optional<Detection> remaining;
    // The rescan forces both hash checks and suspicious reports on, so the repair is accepted only
    // when nothing at all is found in it.
    if (!detect(*context.database, repaired.get(), *detection.patternStart, true, true, remaining) || remaining)
        return discard();
    // The rename replaces the original in a single step, and only when the original is still the
    // scanned file.
    if (!file.unchanged() || ::renameat(file.folder.get(), temporary.c_str(), file.folder.get(), file.name.c_str()) != 0)
        return discard();
    return KW_STATUS_CLEAN;
}

// The record is zeroed first so that fields this code does not set are 0. Device and inode are
// filled in only for a file on disk, never for a memory object.
void fillRecord(KwScanObjectRecord& record, const char* path, const Detection& detection, int32_t status,
                uint64_t size, const ScannedFile* file)
{
    std::memset(&record, 0, sizeof record);
    record.nStructSize = sizeof record;
    record.szObjectPath = path;
    record.nStatus = status;
    record.nThreatType = detection.signature->threatType;
    record.nObjectSize = size;
    record.szThreatName = detection.signature->name.c_str();
    if (file) {
        record.nObjectDevice = static_cast<uint64_t>(file->status.st_dev);
        record.nObjectInode = static_cast<uint64_t>(file->status.st_ino);
    }
}

// Reports a detection, applies the action the callback chose and reports
// the outcome. Returns KW_E_ABORTED when the callback asked to stop.
int32_t report(KwScannerInstance& instance, const char* path, const Detection& detection, uint64_t size,
               const ScannedFile* file)
{
    const int32_t status = detection.signature->suspicious ? KW_STATUS_SUSPICIOUS : KW_STATUS_INFECTED;
    KwScanObjectRecord record;
    fillRecord(record, path, detection, status, size, file);
    int32_t action = KW_ACTION_NONE;
    // Without a callback the action stays NONE, so the detection goes unreported and the object is
    // untouched.
    if (instance.callback)
        instance.callback(&record, &action, instance.callbackContext);

    int32_t outcome;
    switch (action) {
    case KW_ACTION_ABORT:
        return KW_E_ABORTED;
    case KW_ACTION_DISINFECT:
        // A memory object has no file to act on, so any file action reports KW_STATUS_SCAN_FAILED.
        outcome = file ? disinfectFile(*instance.context, *file, detection) : KW_STATUS_SCAN_FAILED;
        break;
    case KW_ACTION_DELETE:
        outcome = file ? deleteFile(*file) : KW_STATUS_SCAN_FAILED;
        break;
    case KW_ACTION_QUARANTINE_COPY:
    case KW_ACTION_QUARANTINE_MOVE:
        outcome = file ? quarantineFile(*instance.context, *file, detection, status,
                                        action == KW_ACTION_QUARANTINE_MOVE)
                       : KW_STATUS_SCAN_FAILED;
        break;
    default:
        // none, skip, and values this engine does not know leave the object alone
        return KW_OK;
    }
    // The outcome goes to the callback in a second call unless KW_OPT_ACTION_CALLBACKS is 0; the
    // action it returns there is ignored.
    if (instance.option(KW_OPT_ACTION_CALLBACKS, 1) != 0 && instance.callback) {
        fillRecord(record, path, detection, outcome, size, file);
        int32_t ignored = KW_ACTION_NONE;
        instance.callback(&record, &ignored, instance.callbackContext);
    }
    return KW_OK;
}

int32_t scanPath(KwScannerInstance& instance, const char* path)
{
    ScannedFile file;
    file.path = path;
    const auto parts = splitPath(file.path);
    // A path whose last part is not a plain name is refused before anything is opened.
    if (!isPlainName(parts.name))
        return KW_E_NOT_REGULAR;
    file.name = parts.name;
    // No link is followed anywhere on the path, so a folder swapped for a
    // link between a scan and a later action cannot lead the action outside
    // the tree that was scanned.
    file.folder = openFolderWithoutLinks(parts.folder);
    // errno still holds the reason openFolderWithoutLinks failed, and a link anywhere on the path
    // maps to KW_E_LINK_REFUSED.
    if (!file.folder.valid())
        return errno == ELOOP ? KW_E_LINK_REFUSED : errno == ENOENT || errno == ENOTDIR ? KW_E_NOT_FOUND : KW_E_IO;
    // Non-blocking, so that a FIFO cannot hang the scan; reading leaves the
    // access time alone, so that the user's old files stay old.
    file.fd.reset(openForReading(file.folder.get(), file.name.c_str(), O_NOFOLLOW));
    if (!file.fd.valid()) {
        // A symbolic link is never followed: its target is scanned where it lives.
        if (errno == ELOOP)
            return KW_OK;
        return errno == ENOENT ? KW_E_NOT_FOUND : KW_E_IO;
    }
    if (::fstat(file.fd.get(), &file.status) != 0)
        return KW_E_IO;
    if (!S_ISREG(file.status.st_mode))
        return KW_E_NOT_REGULAR;
    const int32_t maxMegabytes = instance.option(KW_OPT_MAX_FILE_SIZE_MB, 0);
    // The option is given in MiB, and 0 means no limit. A value of 10 allows 10,485,760 bytes; the
    // 64-bit product cannot overflow.
    if (maxMegabytes > 0 && uint64_t(file.status.st_size) > uint64_t(maxMegabytes) * 1024 * 1024)
        return KW_E_TOO_LARGE;
    ::posix_fadvise(file.fd.get(), 0, 0, POSIX_FADV_SEQUENTIAL);

    // The verdict covers the bytes the file had when it was opened; a file
    // that grows meanwhile is never read past them.
    std::optional<Detection> detection;
    // Hash checks and suspicious reports both default to on when the instance never set them.
    if (!detect(*instance.context->database, file.fd.get(), static_cast<uint64_t>(file.status.st_size),
                instance.option(KW_OPT_CHECK_HASHES, 1) != 0,
                instance.option(KW_OPT_REPORT_SUSPICIOUS, 1) != 0, detection))
        return KW_E_IO;
    if (!detection)
        return KW_OK;
    return report(instance, path, *detection, static_cast<uint64_t>(file.status.st_size), &file);
}

} // namespace

} // namespace kwsdk

using namespace kwsdk;

extern "C" {

// The quarantine handle is optional, but if one is given its header must carry the magic, because
// quarantineFile later calls through its ops.
int32_t ThreatScanner_InitializeEx(const char* definitionsDir, char* errorBuffer, KwInitializeParams* params)
{
    if (!definitionsDir || !*definitionsDir || !params || params->nStructSize != int32_t(sizeof(KwInitializeParams))) {
        writeError(errorBuffer, "invalid arguments: a definitions folder and a KwInitializeParams of "
                                    + std::to_string(sizeof(KwInitializeParams)) + " bytes are required");
        return KW_E_INVALID_ARG;
    }
    auto* header = static_cast<QuarantineHandleHeader*>(params->pQuarHandle);
    if (header && header->magic != quarantineHandleMagic) {
        writeError(errorBuffer, "the quarantine handle was not made by libkwquar");
        return KW_E_INVALID_ARG;
    }
    std::string error;
    auto database = SignatureDatabase::load(definitionsDir, error);
    if (!database) {
        writeError(errorBuffer, error);
        return KW_E_DEFINITIONS;
    }
    auto context = std::make_shared<EngineContext>();
    context->database = std::move(database);
    context->quarantine = params->pQuarHandle;
    context->quarantineMaxFileSize = params->quarMaxFileSize;
    // The database is loaded before the lock is taken, so scans already running are held up only
    // for the swap.
    std::unique_lock lock(engineMutex);
    currentContext = std::move(context);
    writeError(errorBuffer, "");
    return KW_OK;
}

int32_t ThreatScanner_Uninitialize(void)
{
    std::unique_lock lock(engineMutex);
    if (!currentContext)
        return KW_E_NOT_INITIALIZED;
    // Instances still alive keep their context and can go on scanning, but no new instance can be
    // created until the engine is initialized again.
    currentContext.reset();
    return KW_OK;
}

int32_t ThreatScanner_CreateInstance(KwScannerInstance** instance)
{
    if (!instance)
        return KW_E_INVALID_ARG;
    *instance = nullptr;
    std::shared_lock lock(engineMutex);
    if (!currentContext)
        return KW_E_NOT_INITIALIZED;
    // A failed allocation comes back as KW_E_IO rather than throwing across the C boundary.
    auto* created = new (std::nothrow) KwScannerInstance;
    if (!created)
        return KW_E_IO;
    created->context = currentContext;
    *instance = created;
    return KW_OK;
}

int32_t ThreatScanner_DestroyInstance(KwScannerInstance* instance)
{
    if (!instance)
        return KW_E_INVALID_ARG;
    delete instance;
    return KW_OK;
}

int32_t ThreatScanner_SetScanCallback2(KwScannerInstance* instance, KwScanCallback2 callback, void* context)
{
    if (!instance)
        return KW_E_INVALID_ARG;
    // The instance mutex is held for the whole of every scan, so the callback cannot change while
    // a scan is running.
    std::lock_guard lock(instance->mutex);
    instance->callback = callback;
    instance->callbackContext = context;
    return KW_OK;
}

int32_t ThreatScanner_SetIntOption(KwScannerInstance* instance, int32_t option, int32_t value)
{
    if (!instance)
        return KW_E_INVALID_ARG;
    // Every listed option is accepted and stored. KW_OPT_MAX_FILE_SIZE_MB must not be negative,
    // and any other option number returns KW_E_UNSUPPORTED.
    switch (option) {
    case KW_OPT_REPORT_SUSPICIOUS:
    case KW_OPT_SCAN_ARCHIVES:
    case KW_OPT_HEURISTICS:
    case KW_OPT_SCAN_EMAIL:
    case KW_OPT_CHECK_HASHES:
    case KW_OPT_SCAN_PACKED:
    case KW_OPT_SCAN_MACROS:
    case KW_OPT_CLOUD_LOOKUP:
    case KW_OPT_ACTION_CALLBACKS:
        break;
    case KW_OPT_MAX_FILE_SIZE_MB:
        if (value < 0)
            return KW_E_INVALID_ARG;
        break;
    default:
        return KW_E_UNSUPPORTED;
    }
    std::lock_guard lock(instance->mutex);
    instance->options[option] = value;
    return KW_OK;
}

int32_t ThreatScanner_ScanPath(KwScannerInstance* instance, int32_t /*flags*/, const char* path, void* /*reserved*/)
{
    if (!instance || !path || !*path)
        return KW_E_INVALID_ARG;
    std::lock_guard lock(instance->mutex);
    try {
        return scanPath(*instance, path);
    } catch (...) {
        // Nothing may unwind into a C caller.
        return KW_E_IO;
    }
}

int32_t ThreatScanner_ScanObject(KwScannerInstance* instance, int32_t /*flags*/, const void* data, uint64_t size,
                                 const char* name, void* /*reserved*/)
{
    // Null data is accepted only with size 0. A null name is reported as an empty path.
    if (!instance || (!data && size > 0))
        return KW_E_INVALID_ARG;
    std::lock_guard lock(instance->mutex);
    try {
        const auto detection = detectInMemory(*instance->context->database, static_cast<const uint8_t*>(data), size,
                                              instance->option(KW_OPT_CHECK_HASHES, 1) != 0,
                                              instance->option(KW_OPT_REPORT_SUSPICIOUS, 1) != 0);
        if (!detection)
            return KW_OK;
        return report(*instance, name ? name : "", *detection, size, nullptr);
    } catch (...) {
        return KW_E_IO;
    }
}

} // extern "C"
