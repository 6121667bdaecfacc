#include "QuarantineStore.h"

#include "kwsdk/KwSdk.h"

#include "../common/Utf8.h"

#include <nlohmann/json.hpp>
#include <openssl/evp.h>

#include <dirent.h>
#include <fcntl.h>
#include <linux/fs.h>
#include <stdio.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <memory>
#include <optional>

namespace kwsdk {

namespace {

constexpr size_t chunkBytes = 1 << 20;
constexpr size_t maxMetadataBytes = 64 * 1024;
constexpr int metadataFormat = 1;

std::string dataName(const std::string& id) { return id + ".data"; }
std::string metadataName(const std::string& id) { return id + ".json"; }

struct CipherContextFree {
    void operator()(EVP_CIPHER_CTX* context) const { EVP_CIPHER_CTX_free(context); }
};
using CipherContext = std::unique_ptr<EVP_CIPHER_CTX, CipherContextFree>;

// AES-256-CTR is its own inverse, so one routine both hides and recovers.
CipherContext makeCipher(const std::string& key)
{
    CipherContext context(EVP_CIPHER_CTX_new());
    if (!context || key.size() != 48
        || EVP_EncryptInit_ex(context.get(), EVP_aes_256_ctr(), nullptr,
                              reinterpret_cast<const unsigned char*>(key.data()),
                              reinterpret_cast<const unsigned char*>(key.data()) + 32)
            != 1)
        return nullptr;
    return context;
}

bool transform(EVP_CIPHER_CTX* context, const char* in, size_t size, std::vector<char>& out)
{
    out.resize(size + 32);
    int written = 0;
    if (EVP_EncryptUpdate(context, reinterpret_cast<unsigned char*>(out.data()), &written,
                          reinterpret_cast<const unsigned char*>(in), static_cast<int>(size))
        != 1)
        return false;
    out.resize(static_cast<size_t>(written));
    return true;
}

std::string encodeItem(const QuarantineItem& item)
{
    nlohmann::json json = {
        {"format", metadataFormat},
        {"id", item.id},
        // A path that is not UTF-8 is shown with replacement characters and
        // kept exactly, as bytes, beside it.
        {"originalPath", item.originalPath},
        {"threatName", item.threatName ? nlohmann::json(*item.threatName) : nlohmann::json(nullptr)},
        {"scanStatus", item.scanStatus},
        {"mode", item.mode},
        {"quarantineTime", item.quarantineTime},
        {"sha256", toHex(item.sha256)},
        {"fileSize", item.fileSize},
        {"key", toHex(reinterpret_cast<const uint8_t*>(item.key.data()), item.key.size())},
    };
    if (item.modified)
        json["modified"] = {{"seconds", int64_t(item.modified->tv_sec)}, {"nanoseconds", int64_t(item.modified->tv_nsec)}};
    if (!isValidUtf8(item.originalPath))
        json["originalPathHex"]
            = toHex(reinterpret_cast<const uint8_t*>(item.originalPath.data()), item.originalPath.size());
    return json.dump(2, ' ', false, nlohmann::json::error_handler_t::replace) + "\n";
}

bool decodeItem(const std::string& text, QuarantineItem& item)
{
    const auto json = nlohmann::json::parse(text, nullptr, false);
    if (!json.is_object())
        return false;
    // Every read of a field may meet another type than it asks for (a string
    // or null for the format, say): each such read throws, and all of them
    // are caught here, so damaged metadata is left out instead of ending the
    // host program.
    try {
        const auto format = json.find("format");
        if (format == json.end() || !format->is_number_integer() || format->get<int64_t>() != metadataFormat)
            return false;
        item.id = json.at("id").get<std::string>();
        item.originalPath = json.at("originalPath").get<std::string>();
        if (const auto bytes = json.find("originalPathHex"); bytes != json.end()
            && !fromHex(bytes->get<std::string>(), item.originalPath))
            return false;
        const auto& threat = json.at("threatName");
        item.threatName = threat.is_null() ? std::nullopt : std::optional(threat.get<std::string>());
        // Whole numbers within their field's range only: a fraction or a
        // number beyond the range would be cast into some other value.
        const auto integerOf = [](const nlohmann::json& object, const char* key, int64_t low,
                                  int64_t high) -> std::optional<int64_t> {
            const auto& value = object.at(key);
            if (value.is_number_unsigned())
                return value.get<uint64_t>() <= uint64_t(high) ? std::optional(int64_t(value.get<uint64_t>())) : std::nullopt;
            if (!value.is_number_integer() || value.get<int64_t>() < low || value.get<int64_t>() > high)
                return std::nullopt;
            return value.get<int64_t>();
        };
        const auto integer = [&](const char* key, int64_t low, int64_t high) { return integerOf(json, key, low, high); };
        const auto status = integer("scanStatus", INT32_MIN, INT32_MAX);
        const auto mode = integer("mode", 0, UINT32_MAX);
        const auto time = integer("quarantineTime", INT64_MIN, INT64_MAX);
        const auto size = integer("fileSize", 0, INT64_MAX);
        if (!status || !mode || !time || !size)
            return false;
        item.scanStatus = int32_t(*status);
        item.mode = uint32_t(*mode) & 0777;
        item.quarantineTime = *time;
        item.fileSize = uint64_t(*size);
        // The modification time to put back on restore; items stored
        // before it was kept have none.
        if (const auto modified = json.find("modified"); modified != json.end()) {
            if (!modified->is_object())
                return false;
            const auto seconds = integerOf(*modified, "seconds", INT64_MIN, INT64_MAX);
            const auto nanoseconds = integerOf(*modified, "nanoseconds", 0, 999'999'999);
            if (!seconds || !nanoseconds)
                return false;
            item.modified = timespec{time_t(*seconds), long(*nanoseconds)};
        }
        std::string digest;
        if (!fromHex(json.at("sha256").get<std::string>(), digest) || digest.size() != 32
            || !fromHex(json.at("key").get<std::string>(), item.key) || item.key.size() != 48)
            return false;
        std::memcpy(item.sha256.data(), digest.data(), 32);
    } catch (const nlohmann::json::exception&) {
        return false;
    }
    return QuarantineStore::isValidId(item.id) && !item.originalPath.empty() && item.originalPath[0] == '/'
        && item.originalPath.find('\0') == std::string::npos;
}

// The folder that holds `path`, opened component by component from the root
// without following a single symbolic link; missing folders are created.
UniqueFd openOrCreateFolderWithoutLinks(const std::string& folder, int& error)
{
    return openFolderBeneath("/", folder, 0755, error);
}

// The path as it was scanned, which is what the application shows and looks
// items up by; only a relative one is made absolute. (The engine opens no
// path through a link, so this path has none either.)
std::string absolutePath(const std::string& path)
{
    if (!path.empty() && path[0] == '/')
        return path;
    char folder[PATH_MAX];
    if (!::getcwd(folder, sizeof folder))
        return {};
    return std::string(folder) + "/" + path;
}

bool isItemFileName(const std::string& name, const char* extension)
{
    return name.size() == 32 + std::strlen(extension) && QuarantineStore::isValidId(name.substr(0, 32))
        && name.compare(32, std::string::npos, extension) == 0;
}

// A temporary name writeFileAtomically gives "<id>.json" while it writes it.
bool isMetadataTemporary(const std::string& name)
{
    return name.size() == 1 + 37 + 1 + 8 + 4 && name[0] == '.' && isItemFileName(name.substr(1, 37), ".json")
        && name[38] == '.' && name.compare(47, 4, ".tmp") == 0;
}

const QuarantineHandleOps handleOps = {
    [](void* handle, int fd, const char* originalPath, const char* threatName, int32_t scanStatus, int64_t maxFileSize,
       char* idOut) -> int32_t {
        if (!handle || !originalPath || !idOut)
            return KW_E_INVALID_ARG;
        std::string id;
        const int32_t result = static_cast<QuarantineStore*>(handle)->store(fd, originalPath, threatName, scanStatus,
                                                                          maxFileSize, id);
        if (result == KW_OK)
            std::memcpy(idOut, id.c_str(), id.size() + 1);
        return result;
    },
    [](void* handle, const char* quarId) -> int32_t {
        if (!handle || !quarId)
            return KW_E_INVALID_ARG;
        return static_cast<QuarantineStore*>(handle)->discard(quarId);
    },
};

} // namespace

QuarantineStore::QuarantineStore()
    : header{quarantineHandleMagic, &handleOps}
{
}

bool QuarantineStore::isValidId(const std::string& id)
{
    return id.size() == 32
        && std::all_of(id.begin(), id.end(), [](char c) { return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f'); });
}

int32_t QuarantineStore::setFolder(const std::string& folder)
{
    if (folder.empty())
        return KW_E_INVALID_ARG;
    // The store is made and opened beneath its XDG base without following a
    // link: a link in place of the store, or of the application's folder above
    // it, would put every quarantined copy somewhere else.
    const std::string absolute = absolutePath(folder);
    const std::string base = storedFolderBase(absolute);
    int error = 0;
    UniqueFd fd;
    if (!base.empty()) {
        fd = openFolderBeneath(base, absolute, 0700, error);
    } else if (::mkdir(absolute.c_str(), 0700) == 0 || errno == EEXIST) {
        fd = UniqueFd(::open(absolute.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    }
    if (!fd.valid())
        return error == ELOOP ? KW_E_LINK_REFUSED : KW_E_IO;
    // Only a store nobody else has open can tell a leftover from an item
    // being written right now; every open store then keeps a shared lock.
    if (::flock(fd.get(), LOCK_EX | LOCK_NB) == 0)
        removeLeftovers(fd.get());
    ::flock(fd.get(), LOCK_SH);
    std::lock_guard lock(m_mutex);
    m_folder = std::move(fd);
    return KW_OK;
}

// An item exists once its metadata does. A quarantine cut short (a crash, a
// kill, a full disk) can leave its data file without metadata, or the
// metadata's temporary: neither is ever listed, so both go here.
void QuarantineStore::removeLeftovers(int folderFd)
{
    const int listingFd = ::openat(folderFd, ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    DIR* folder = listingFd >= 0 ? ::fdopendir(listingFd) : nullptr;
    if (!folder) {
        if (listingFd >= 0)
            ::close(listingFd);
        return;
    }
    std::vector<std::string> leftovers;
    while (const dirent* entry = ::readdir(folder)) {
        const std::string name = entry->d_name;
        struct stat status {};
        if (isItemFileName(name, ".data")) {
            if (::fstatat(folderFd, metadataName(name.substr(0, 32)).c_str(), &status, AT_SYMLINK_NOFOLLOW) != 0
                && errno == ENOENT)
                leftovers.push_back(name);
        } else if (isMetadataTemporary(name)) {
            leftovers.push_back(name);
        }
    }
    ::closedir(folder);
    for (const auto& name : leftovers)
        ::unlinkat(folderFd, name.c_str(), 0);
}

int32_t QuarantineStore::store(int fd, const std::string& originalPath, const char* threatName, int32_t scanStatus,
                               int64_t maxFileSize, std::string& id)
{
    struct stat status {};
    if (::fstat(fd, &status) != 0 || !S_ISREG(status.st_mode))
        return KW_E_NOT_REGULAR;
    std::lock_guard lock(m_mutex);
    if (!m_folder.valid())
        return KW_E_NOT_INITIALIZED;
    for (const int64_t limit : {maxFileSize, m_maxFileSize}) {
        if (limit >= 0 && status.st_size > limit)
            return KW_E_TOO_LARGE;
    }

    QuarantineItem item;
    uint8_t random[16];
    item.key.resize(48);
    if (!randomBytes(random, sizeof random) || !randomBytes(item.key.data(), item.key.size()))
        return KW_E_IO;
    item.id = toHex(random, sizeof random);
    item.originalPath = absolutePath(originalPath);
    if (item.originalPath.empty())
        return KW_E_INVALID_ARG;
    if (threatName)
        item.threatName = threatName;
    item.scanStatus = scanStatus;
    item.mode = status.st_mode & 0777;
    item.modified = status.st_mtim;
    item.quarantineTime = static_cast<int64_t>(std::time(nullptr));

    auto cipher = makeCipher(item.key);
    UniqueFd data(::openat(m_folder.get(), dataName(item.id).c_str(),
                           O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600));
    if (!cipher || !data.valid())
        return KW_E_IO;
    const auto fail = [&](int32_t result) {
        ::unlinkat(m_folder.get(), dataName(item.id).c_str(), 0);
        return result;
    };
    // Exactly the bytes the file had when it was checked against the limits:
    // a file that grows meanwhile cannot fill the store, and one that shrinks
    // is no longer the file that was scanned.
    const uint64_t length = static_cast<uint64_t>(status.st_size);
    Sha256 hash;
    std::vector<char> plain(chunkBytes), hidden;
    off_t offset = 0;
    while (uint64_t(offset) < length) {
        const size_t wanted = static_cast<size_t>(std::min<uint64_t>(plain.size(), length - uint64_t(offset)));
        const ssize_t count = ::pread(fd, plain.data(), wanted, offset);
        if (count < 0 && errno == EINTR)
            continue;
        if (count <= 0)
            return fail(KW_E_IO);
        hash.update(plain.data(), static_cast<size_t>(count));
        if (!transform(cipher.get(), plain.data(), static_cast<size_t>(count), hidden)
            || !writeAll(data.get(), hidden.data(), hidden.size()))
            return fail(KW_E_IO);
        offset += count;
    }
    item.fileSize = static_cast<uint64_t>(offset);
    item.sha256 = hash.finish();
    if (::fsync(data.get()) != 0)
        return fail(KW_E_IO);
    if (!writeFileAtomically(m_folder.get(), metadataName(item.id), encodeItem(item), 0600))
        return fail(KW_E_IO);
    id = item.id;
    return KW_OK;
}

int32_t QuarantineStore::discard(const std::string& id)
{
    if (!isValidId(id))
        return KW_E_INVALID_ARG;
    std::lock_guard lock(m_mutex);
    return removeLocked(id);
}

int32_t QuarantineStore::readItem(const std::string& id, QuarantineItem& item)
{
    std::string text;
    switch (readRegularFile(m_folder.get(), metadataName(id), maxMetadataBytes, false, text)) {
    case ReadFailure::none:
        break;
    case ReadFailure::notFound:
        return KW_E_NOT_FOUND;
    case ReadFailure::io:
        return KW_E_IO;
    default:
        return KW_E_INTEGRITY;
    }
    if (!decodeItem(text, item) || item.id != id)
        return KW_E_INTEGRITY;
    return KW_OK;
}

int32_t QuarantineStore::list(std::vector<QuarantineItem>& items)
{
    std::lock_guard lock(m_mutex);
    if (!m_folder.valid())
        return KW_E_NOT_INITIALIZED;
    const int listingFd = ::openat(m_folder.get(), ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    DIR* folder = listingFd >= 0 ? ::fdopendir(listingFd) : nullptr;
    if (!folder) {
        if (listingFd >= 0)
            ::close(listingFd);
        return KW_E_IO;
    }
    items.clear();
    while (const dirent* entry = ::readdir(folder)) {
        const std::string name = entry->d_name;
        if (name.size() != 37 || name.compare(32, 5, ".json") != 0)
            continue;
        QuarantineItem item;
        // An item whose metadata is damaged is left out rather than failing the list.
        if (isValidId(name.substr(0, 32)) && readItem(name.substr(0, 32), item) == KW_OK)
            items.push_back(std::move(item));
    }
    ::closedir(folder);
    std::sort(items.begin(), items.end(), [](const QuarantineItem& a, const QuarantineItem& b) {
        return a.quarantineTime != b.quarantineTime ? a.quarantineTime < b.quarantineTime : a.id < b.id;
    });
    return KW_OK;
}

int32_t QuarantineStore::get(const std::string& id, QuarantineItem& item)
{
    if (!isValidId(id))
        return KW_E_INVALID_ARG;
    std::lock_guard lock(m_mutex);
    if (!m_folder.valid())
        return KW_E_NOT_INITIALIZED;
    return readItem(id, item);
}

int32_t QuarantineStore::removeLocked(const std::string& id)
{
    if (!m_folder.valid())
        return KW_E_NOT_INITIALIZED;
    // Metadata first: the item disappears at once, and a leftover data file
    // without metadata is never listed.
    if (::unlinkat(m_folder.get(), metadataName(id).c_str(), 0) != 0)
        return errno == ENOENT ? KW_E_NOT_FOUND : KW_E_IO;
    ::unlinkat(m_folder.get(), dataName(id).c_str(), 0);
    return KW_OK;
}

int32_t QuarantineStore::remove(const std::string& id)
{
    if (!isValidId(id))
        return KW_E_INVALID_ARG;
    std::lock_guard lock(m_mutex);
    return removeLocked(id);
}

int32_t QuarantineStore::restore(const std::string& id, const std::string& targetPath)
{
    if (!isValidId(id))
        return KW_E_INVALID_ARG;
    std::lock_guard lock(m_mutex);
    if (!m_folder.valid())
        return KW_E_NOT_INITIALIZED;
    QuarantineItem item;
    if (const int32_t result = readItem(id, item); result != KW_OK)
        return result;
    const std::string target = targetPath.empty() ? item.originalPath : targetPath;
    const auto parts = splitPath(target);
    if (target[0] != '/' || !isPlainName(parts.name))
        return KW_E_INVALID_ARG;
    int folderError = 0;
    UniqueFd folder = openOrCreateFolderWithoutLinks(parts.folder, folderError);
    if (!folder.valid())
        return folderError == ELOOP || folderError == ENOTDIR ? KW_E_LINK_REFUSED : KW_E_IO;
    struct stat existing {};
    if (::fstatat(folder.get(), parts.name.c_str(), &existing, AT_SYMLINK_NOFOLLOW) == 0)
        return KW_E_EXISTS;

    RegularFile data = openRegularFile(m_folder.get(), dataName(id), item.fileSize, false);
    auto cipher = makeCipher(item.key);
    if (data.failure != ReadFailure::none || !cipher)
        return data.failure == ReadFailure::notRegular || data.failure == ReadFailure::tooLarge ? KW_E_INTEGRITY
                                                                                              : KW_E_IO;
    uint8_t random[6];
    if (!randomBytes(random, sizeof random))
        return KW_E_IO;
    const std::string temporary = "." + parts.name.substr(0, 200) + ".kwrestore-" + toHex(random, sizeof random);
    UniqueFd out(::openat(folder.get(), temporary.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600));
    if (!out.valid())
        return KW_E_IO;
    const auto fail = [&](int32_t result) {
        ::unlinkat(folder.get(), temporary.c_str(), 0);
        return result;
    };
    Sha256 hash;
    std::vector<char> hidden(chunkBytes), plain;
    uint64_t total = 0;
    for (;;) {
        const ssize_t count = ::read(data.fd.get(), hidden.data(), hidden.size());
        if (count < 0 && errno == EINTR)
            continue;
        if (count < 0)
            return fail(KW_E_IO);
        if (count == 0)
            break;
        if (!transform(cipher.get(), hidden.data(), static_cast<size_t>(count), plain)
            || !writeAll(out.get(), plain.data(), plain.size()))
            return fail(KW_E_IO);
        hash.update(plain.data(), plain.size());
        total += plain.size();
    }
    if (total != item.fileSize || hash.finish() != item.sha256)
        return fail(KW_E_INTEGRITY);
    // The file comes back as it went: its bytes, its mode and the time its
    // content last changed (which backups and build tools go by).
    if (::fchmod(out.get(), item.mode) != 0)
        return fail(KW_E_IO);
    if (item.modified) {
        const timespec times[2] = {{0, UTIME_OMIT}, *item.modified};
        if (::futimens(out.get(), times) != 0)
            return fail(KW_E_IO);
    }
    if (::fsync(out.get()) != 0)
        return fail(KW_E_IO);
    out.reset();
    // RENAME_NOREPLACE: whatever appeared at the target meanwhile is kept.
    if (::renameat2(folder.get(), temporary.c_str(), folder.get(), parts.name.c_str(), RENAME_NOREPLACE) != 0)
        return fail(errno == EEXIST ? KW_E_EXISTS : KW_E_IO);
    removeLocked(id);
    return KW_OK;
}

int32_t QuarantineStore::removeAll()
{
    std::vector<QuarantineItem> items;
    if (const int32_t result = list(items); result != KW_OK)
        return result;
    std::lock_guard lock(m_mutex);
    int32_t outcome = KW_OK;
    for (const auto& item : items) {
        if (removeLocked(item.id) != KW_OK)
            outcome = KW_E_IO;
    }
    return outcome;
}

} // namespace kwsdk
