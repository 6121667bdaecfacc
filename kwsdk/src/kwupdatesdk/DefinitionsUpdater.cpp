// The definitions updater: fetches the feed's manifest, downloads the files
// that differ from the installed ones into a staging folder beside the
// definitions folder, checks each against its SHA-256, and installs them by
// rename.

#include "Manifest.h"

#include "../common/FileIo.h"
#include "../common/Sha256.h"
#include "../common/SignatureDatabase.h"
#include "kwsdk/KwSdk.h"

#include <curl/curl.h>

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstring>
#include <memory>
#include <mutex>
#include <new>
#include <set>
#include <string>
#include <vector>

using namespace kwsdk;

// Holds the options set through KWUpdSdkSetOption and the staged result that KWUpdSdkPerformUpdate
// hands to KWUpdSdkPerformInstall; the staging fields are all filled together and all cleared
// together by discardStaging.
struct KWUpdSdk {
    std::string server;
    std::string localPath;
    std::string caInfo;
    // Overall limit for each single transfer, in seconds; KWUpdSdkSetOption accepts only positive
    // values.
    long timeoutSeconds = 600;
    KWUpdEventCallback callback = nullptr;
    void* callbackContext = nullptr;

    // Set by a successful PerformUpdate that found something to install.
    std::string installFolder; // the definitions folder with its links resolved
    // Empty means nothing is staged, and performInstall then returns KW_E_NOTHING_STAGED.
    std::string stagingFolder;
    // Names downloaded into the staging folder, in manifest order; performInstall renames each
    // into installFolder under the same name.
    std::vector<std::string> stagedFiles;
    // Installed definition files that the manifest no longer lists; performInstall deletes them
    // after the renames.
    std::vector<std::string> staleFiles;

    // Removes any staging folder still held, so an update that is never installed leaves no files
    // behind.
    ~KWUpdSdk();
};

namespace {

constexpr long connectTimeoutSeconds = 15;
// A transfer that moves less than one byte a second for this long has stalled.
constexpr long stallSeconds = 30;

// Returns the callback's result, or 0 when no callback is set; every caller in this file ignores
// the result.
int32_t emit(const KWUpdSdk& updater, int32_t event, void* data = nullptr)
{
    return updater.callback ? updater.callback(event, data, updater.callbackContext) : 0;
}

// The pointer handed to the callback refers to a local copy and is valid only during the call.
void emitCount(const KWUpdSdk& updater, int32_t event, int64_t value)
{
    emit(updater, event, &value);
}

// Deletes only the entries directly inside the folder, then the folder itself; the staging folder
// holds only plain files. An empty path does nothing, so discardStaging can run when nothing was
// staged.
void removeFolder(const std::string& folder)
{
    if (folder.empty())
        return;
    if (DIR* listing = ::opendir(folder.c_str())) {
        while (const dirent* entry = ::readdir(listing)) {
            const std::string name = entry->d_name;
            if (name != "." && name != "..")
                ::unlink((folder + "/" + name).c_str());
        }
        ::closedir(listing);
    }
    ::rmdir(folder.c_str());
}

std::string trimTrailingSlashes(std::string path)
{
    while (path.size() > 1 && path.back() == '/')
        path.pop_back();
    return path;
}

// Matches only these exact lowercase prefixes; anything else yields an empty string, which
// KWUpdSdkSetOption and performUpdate reject.
std::string schemeOf(const std::string& url)
{
    if (url.rfind("https://", 0) == 0)
        return "https";
    if (url.rfind("file://", 0) == 0)
        return "file";
    return {};
}

// Where downloaded bytes go: a string with a limit, or a file that is hashed
// on the way.
struct Sink {
    // Used only to send progress events.
    const KWUpdSdk* updater = nullptr;
    // Either Manifest::maxBytes for the manifest or the published size of one file.
    uint64_t limit = 0;
    uint64_t received = 0;
    // A non-null text selects the string path; otherwise fd and hash must both be set.
    std::string* text = nullptr;
    int fd = -1;
    Sha256* hash = nullptr;
    int64_t* progressTotal = nullptr; // running total for event 70
    // Tells a limit overrun apart from a write failure, since receive returns 0 in both cases.
    bool tooLarge = false;
};

// Serves as the libcurl write callback and is also called by fetchLocalFile. Returning fewer bytes
// than offered aborts the transfer with CURLE_WRITE_ERROR. The limit is checked before anything is
// kept: with limit 100, received 90 and a 20-byte chunk, 110 exceeds 100, so tooLarge is set and
// nothing is written.
size_t receive(char* data, size_t size, size_t count, void* userData)
{
    auto& sink = *static_cast<Sink*>(userData);
    const size_t bytes = size * count;
    if (sink.received + bytes > sink.limit) {
        sink.tooLarge = true;
        return 0;
    }
    sink.received += bytes;
    if (sink.text) {
        sink.text->append(data, bytes);
    } else {
        if (!writeAll(sink.fd, data, bytes))
            return 0;
        sink.hash->update(data, bytes);
    }
    // progressTotal is shared by every file of one update, so the event reports the running sum
    // across files.
    if (sink.progressTotal) {
        *sink.progressTotal += static_cast<int64_t>(bytes);
        emitCount(*sink.updater, KW_UPD_EVT_PROGRESS, *sink.progressTotal);
    }
    return bytes;
}

// A feed in a folder is read here rather than by libcurl, whose open would
// wait for ever on a FIFO: the file must be a regular one within the limit.
std::string localPathOf(const std::string& url)
{
    // Only reached for a feed whose server uses the file scheme, so the prefix is present.
    std::string rest = url.substr(std::strlen("file://"));
    if (rest.rfind("localhost/", 0) == 0)
        rest.erase(0, std::strlen("localhost"));
    if (rest.empty() || rest[0] != '/')
        return {};
    std::string path;
    for (size_t i = 0; i < rest.size(); ++i) {
        std::string byte;
        // Decodes an escape such as "%20" when fromHex accepts the two characters after it; a
        // malformed or truncated escape is kept literally.
        if (rest[i] == '%' && i + 2 < rest.size() && fromHex(rest.substr(i + 1, 2), byte)) {
            path += byte;
            i += 2;
        } else {
            path += rest[i];
        }
    }
    // A decoded "%00" would cut the path short once it is handed on as a C string, so any NUL
    // rejects the whole path.
    return path.find('\0') == std::string::npos ? path : std::string();
}

// Gives a local feed the same events and result codes that fetch gives for HTTP: a missing file
// counts as a 404.
int32_t fetchLocalFile(const KWUpdSdk& updater, const std::string& url, Sink& sink)
{
    RegularFile file = openRegularFile(AT_FDCWD, localPathOf(url), sink.limit, true);
    switch (file.failure) {
    case ReadFailure::none:
        break;
    case ReadFailure::notFound:
        emit(updater, KW_UPD_EVT_HTTP_404);
        return KW_E_SERVER;
    case ReadFailure::tooLarge:
        emit(updater, KW_UPD_EVT_FAILED);
        return KW_E_TOO_LARGE;
    case ReadFailure::notRegular:
        emit(updater, KW_UPD_EVT_FAILED);
        return KW_E_NOT_REGULAR;
    default:
        emit(updater, KW_UPD_EVT_FAILED);
        return KW_E_IO;
    }
    // Sends the bytes through receive, so the limit, hashing and progress behave exactly as for a
    // download.
    char buffer[65536];
    for (;;) {
        const ssize_t count = ::read(file.fd.get(), buffer, sizeof buffer);
        if (count < 0 && errno == EINTR)
            continue;
        if (count == 0)
            return KW_OK;
        // receive returns a short count only on a limit overrun or a write failure.
        if (count < 0 || receive(buffer, 1, static_cast<size_t>(count), &sink) != static_cast<size_t>(count)) {
            emit(updater, KW_UPD_EVT_FAILED);
            return sink.tooLarge ? KW_E_TOO_LARGE : KW_E_IO;
        }
    }
}

struct CurlFree {
    void operator()(CURL* handle) const { curl_easy_cleanup(handle); }
};

// Chooses the transport from the configured server's scheme, not from url. call_once makes the
// process-wide libcurl setup happen exactly once, even when several threads update at the same
// time.
int32_t fetch(const KWUpdSdk& updater, const std::string& url, Sink& sink)
{
    if (schemeOf(updater.server) == "file")
        return fetchLocalFile(updater, url, sink);
    static std::once_flag globalInit;
    std::call_once(globalInit, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
    std::unique_ptr<CURL, CurlFree> curl(curl_easy_init());
    if (!curl)
        return KW_E_IO;
    CURL* handle = curl.get();
    const std::string scheme = schemeOf(updater.server);
    curl_easy_setopt(handle, CURLOPT_URL, url.c_str());
    // Every file comes from the feed's own scheme; no redirect can change that.
    curl_easy_setopt(handle, CURLOPT_PROTOCOLS_STR, scheme.c_str());
    curl_easy_setopt(handle, CURLOPT_FOLLOWLOCATION, 0L);
    curl_easy_setopt(handle, CURLOPT_SSL_VERIFYPEER, 1L);
    curl_easy_setopt(handle, CURLOPT_SSL_VERIFYHOST, 2L);
    if (!updater.caInfo.empty())
        curl_easy_setopt(handle, CURLOPT_CAINFO, updater.caInfo.c_str());
    curl_easy_setopt(handle, CURLOPT_CONNECTTIMEOUT, connectTimeoutSeconds);
    curl_easy_setopt(handle, CURLOPT_TIMEOUT, updater.timeoutSeconds);
    // Together with the next option, aborts a transfer that stays below one byte a second for
    // stallSeconds.
    curl_easy_setopt(handle, CURLOPT_LOW_SPEED_LIMIT, 1L);
    curl_easy_setopt(handle, CURLOPT_LOW_SPEED_TIME, stallSeconds);
    // Stops libcurl from using signals for its timeouts, which would disturb other threads.
    curl_easy_setopt(handle, CURLOPT_NOSIGNAL, 1L);
    // Rejects a transfer early when the server announces a larger size; receive still enforces the
    // limit when no size is announced.
    curl_easy_setopt(handle, CURLOPT_MAXFILESIZE_LARGE, static_cast<curl_off_t>(sink.limit));
    curl_easy_setopt(handle, CURLOPT_WRITEFUNCTION, receive);
    curl_easy_setopt(handle, CURLOPT_WRITEDATA, &sink);

    const CURLcode result = curl_easy_perform(handle);
    if (result != CURLE_OK) {
        switch (result) {
        case CURLE_COULDNT_CONNECT:
        case CURLE_COULDNT_RESOLVE_HOST:
            emit(updater, KW_UPD_EVT_CANNOT_CONNECT);
            return KW_E_NETWORK;
        case CURLE_FILE_COULDNT_READ_FILE:
            emit(updater, KW_UPD_EVT_HTTP_404);
            return KW_E_SERVER;
        case CURLE_OPERATION_TIMEDOUT:
            emit(updater, KW_UPD_EVT_IO_TIMEOUT);
            emit(updater, KW_UPD_EVT_FAILED);
            return KW_E_NETWORK;
        case CURLE_FILESIZE_EXCEEDED:
            emit(updater, KW_UPD_EVT_FAILED);
            return KW_E_TOO_LARGE;
        // Raised when receive returned short; sink.tooLarge tells the size limit apart from a disk
        // write failure.
        case CURLE_WRITE_ERROR:
            emit(updater, KW_UPD_EVT_FAILED);
            return sink.tooLarge ? KW_E_TOO_LARGE : KW_E_IO;
        default:
            emit(updater, KW_UPD_EVT_FAILED);
            return KW_E_NETWORK;
        }
    }
    // Status codes apply only to HTTPS; any code other than 200 fails the fetch.
    if (scheme == "https") {
        long status = 0;
        curl_easy_getinfo(handle, CURLINFO_RESPONSE_CODE, &status);
        switch (status) {
        case 200:
            break;
        // The feed is still being prepared; this run fails and can be retried later.
        case 202:
            emit(updater, KW_UPD_EVT_SYNCHRONIZING);
            emit(updater, KW_UPD_EVT_HTTP_202);
            return KW_E_SERVER;
        case 403:
            emit(updater, KW_UPD_EVT_HTTP_403);
            return KW_E_SERVER;
        case 404:
            emit(updater, KW_UPD_EVT_HTTP_404);
            return KW_E_SERVER;
        default:
            emit(updater, KW_UPD_EVT_FAILED);
            return KW_E_SERVER;
        }
    }
    return KW_OK;
}

// Whether the installed copy of `file` already has the published content.
bool isInstalled(int folderFd, const ManifestFile& file)
{
    // The published size is passed as the read limit, and a size mismatch counts as "not
    // installed" without hashing.
    const RegularFile installed = openRegularFile(folderFd, file.name, file.size, false);
    if (installed.failure != ReadFailure::none || uint64_t(installed.status.st_size) != file.size)
        return false;
    Sha256 hash;
    char buffer[65536];
    uint64_t total = 0;
    ssize_t count;
    // Stops reading once total passes the published size, so a file that grows while it is read
    // still fails: with size 100 and 150 bytes read, total is 150 and the result is false.
    while (total <= file.size && (count = ::read(installed.fd.get(), buffer, sizeof buffer)) > 0) {
        hash.update(buffer, static_cast<size_t>(count));
        total += static_cast<uint64_t>(count);
    }
    return total == file.size && hash.finish() == file.sha256;
}

std::vector<std::string> installedDefinitionFiles(int folderFd)
{
    std::vector<std::string> names;
    // Opening "." gives a new descriptor, so closedir does not close the caller's folderFd. An
    // unreadable folder yields an empty list, so nothing is treated as stale.
    const int listingFd = ::openat(folderFd, ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    DIR* listing = listingFd >= 0 ? ::fdopendir(listingFd) : nullptr;
    if (!listing) {
        if (listingFd >= 0)
            ::close(listingFd);
        return names;
    }
    while (const dirent* entry = ::readdir(listing)) {
        const std::string name = entry->d_name;
        if (SignatureDatabase::isDefinitionFileName(name) && Manifest::isSafeFileName(name))
            names.push_back(name);
    }
    ::closedir(listing);
    return names;
}

int32_t download(KWUpdSdk& updater, const std::string& base, const ManifestFile& file, int stagingFd,
                 int64_t& progressTotal)
{
    emit(updater, KW_UPD_EVT_FILE_BEGIN, const_cast<char*>(file.name.c_str()));
    // The staging folder is freshly made by mkdtemp; O_EXCL makes a name that appears twice in the
    // manifest fail rather than overwrite the first download.
    UniqueFd fd(::openat(stagingFd, file.name.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0644));
    if (!fd.valid())
        return KW_E_IO;
    Sha256 hash;
    Sink sink;
    sink.updater = &updater;
    // A download larger than the published size is cut off as soon as it passes that size.
    sink.limit = file.size;
    sink.fd = fd.get();
    sink.hash = &hash;
    sink.progressTotal = &progressTotal;
    if (const int32_t result = fetch(updater, base + "/" + file.name, sink); result != KW_OK) {
        if (result == KW_E_TOO_LARGE || result == KW_E_NOT_REGULAR)
            emit(updater, KW_UPD_EVT_INVALID_FILE, const_cast<char*>(file.name.c_str()));
        return result;
    }
    // fsync comes before the file is reported done, so the later rename installs content that is
    // already on disk. A partial file stays in staging until the caller's discardStaging removes
    // it.
    if (sink.received != file.size || hash.finish() != file.sha256 || ::fsync(fd.get()) != 0) {
        emit(updater, KW_UPD_EVT_INVALID_FILE, const_cast<char*>(file.name.c_str()));
        return KW_E_INTEGRITY;
    }
    emitCount(updater, KW_UPD_EVT_FILE_DONE, static_cast<int64_t>(file.size));
    return KW_OK;
}

// After this call performInstall reports that nothing is staged.
void discardStaging(KWUpdSdk& updater)
{
    removeFolder(updater.stagingFolder);
    updater.installFolder.clear();
    updater.stagingFolder.clear();
    updater.stagedFiles.clear();
    updater.staleFiles.clear();
}

// The set the engine would load after the installation (the published
// files, new ones from the staging folder), loaded once in a scratch
// database: a set the engine could not load is never installed, and the
// definitions in place stay in use.
int32_t checkResultingSet(const KWUpdSdk& updater, const Manifest& manifest, int localFd, int stagingFd)
{
    // Only manifest names are listed, so stale files are already left out of the checked set.
    std::vector<SignatureDatabase::DefinitionFile> files;
    for (const auto& file : manifest.files) {
        if (!SignatureDatabase::isDefinitionFileName(file.name))
            continue;
        // A staged file is read from the staging folder, and any other file from the installed
        // folder.
        const bool staged = std::find(updater.stagedFiles.begin(), updater.stagedFiles.end(), file.name)
            != updater.stagedFiles.end();
        files.push_back({staged ? stagingFd : localFd, file.name});
    }
    std::string error;
    if (SignatureDatabase::loadFiles(files, error))
        return KW_OK;
    emit(updater, KW_UPD_EVT_INVALID_FILE, const_cast<char*>(error.c_str()));
    emit(updater, KW_UPD_EVT_FAILED);
    return KW_E_DEFINITIONS;
}

int32_t performUpdate(KWUpdSdk& updater)
{
    // Drops any result from an earlier update that was never installed, so each run starts with
    // empty staging state.
    discardStaging(updater);
    const std::string base = trimTrailingSlashes(updater.server);
    const std::string local = trimTrailingSlashes(updater.localPath);
    // The server must use a supported scheme and the local path must be absolute.
    if (schemeOf(base).empty() || local.empty() || local[0] != '/')
        return KW_E_INVALID_ARG;
    emit(updater, KW_UPD_EVT_STARTED);

    std::string manifestText;
    Sink manifestSink;
    manifestSink.updater = &updater;
    manifestSink.limit = Manifest::maxBytes;
    manifestSink.text = &manifestText;
    if (const int32_t result = fetch(updater, base + "/manifest.json", manifestSink); result != KW_OK)
        return result;
    Manifest manifest;
    std::string error;
    if (!Manifest::parse(manifestText, manifest, error)) {
        emit(updater, KW_UPD_EVT_BAD_RESPONSE);
        emit(updater, KW_UPD_EVT_FAILED);
        return KW_E_BAD_MANIFEST;
    }
    // A feed without a single definitions file would retire every installed
    // one and leave the engine with nothing: it is refused as malformed.
    if (std::none_of(manifest.files.begin(), manifest.files.end(),
                     [](const ManifestFile& file) { return SignatureDatabase::isDefinitionFileName(file.name); })) {
        emit(updater, KW_UPD_EVT_BAD_RESPONSE);
        emit(updater, KW_UPD_EVT_FAILED);
        return KW_E_BAD_MANIFEST;
    }
    // Copied into a local variable so the callback receives a pointer to it.
    int32_t version = manifest.version;
    emit(updater, KW_UPD_EVT_VERSION, &version);

    // The application's definitions folder lies below the user's data folder:
    // a link in its place, or in place of the folder above it, would send the
    // definitions elsewhere, and is refused. A folder the caller names outside
    // the XDG folders may be a link on purpose (another file system).
    const std::string folderBase = storedFolderBase(local);
    int folderError = 0;
    // Without a stored base folder the path is opened directly and may follow links; otherwise
    // openFolderBeneath reports a link with ELOOP.
    UniqueFd localFd = folderBase.empty() ? UniqueFd(::open(local.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC))
                                    : openFolderBeneath(folderBase, local, std::nullopt, folderError);
    if (folderError == ELOOP)
        return KW_E_LINK_REFUSED;
    char resolved[PATH_MAX];
    // realpath gives the folder a link leads to; performInstall reopens it later by this resolved
    // path.
    if (!localFd.valid() || !::realpath(local.c_str(), resolved))
        return KW_E_IO;
    std::vector<const ManifestFile*> wanted;
    std::set<std::string> published;
    uint64_t totalBytes = 0;
    // Every manifest file is compared, including ones that are not definition files; totalBytes
    // sums only the files that differ.
    for (const auto& file : manifest.files) {
        published.insert(file.name);
        if (!isInstalled(localFd.get(), file)) {
            wanted.push_back(&file);
            totalBytes += file.size;
        }
    }
    std::vector<std::string> stale;
    for (const auto& name : installedDefinitionFiles(localFd.get())) {
        if (!published.count(name))
            stale.push_back(name);
    }
    // Nothing is downloaded and no staging folder is created.
    if (wanted.empty() && stale.empty()) {
        emit(updater, KW_UPD_EVT_NO_UPDATE);
        return KW_OK;
    }

    // Beside the definitions folder, not in it: the engine never sees a
    // half-downloaded file. Beside the folder a link leads to, when it is
    // one: the final rename must stay on that folder's file system.
    const std::string installFolder = resolved;
    const auto parts = splitPath(installFolder);
    // For "/defs" the parent is "/", so the template becomes "/.kwupd-staging-XXXXXX" rather than
    // starting with "//".
    std::string staging = (parts.folder == "/" ? std::string() : parts.folder) + "/.kwupd-staging-XXXXXX";
    // mkdtemp rewrites the Xs in place, so the string then holds the real folder name.
    if (!::mkdtemp(staging.data()))
        return KW_E_IO;
    // Recorded before the open below, so that discardStaging removes the folder if the open fails.
    updater.stagingFolder = staging;
    updater.installFolder = installFolder;
    UniqueFd stagingFd(::open(staging.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (!stagingFd.valid()) {
        discardStaging(updater);
        return KW_E_IO;
    }

    emitCount(updater, KW_UPD_EVT_TOTAL_SIZE, static_cast<int64_t>(totalBytes));
    int64_t progressTotal = 0;
    // A single failed download discards everything staged so far.
    for (const ManifestFile* file : wanted) {
        if (const int32_t result = download(updater, base, *file, stagingFd.get(), progressTotal); result != KW_OK) {
            discardStaging(updater);
            return result;
        }
        updater.stagedFiles.push_back(file->name);
    }
    if (const int32_t result = checkResultingSet(updater, manifest, localFd.get(), stagingFd.get());
        result != KW_OK) {
        discardStaging(updater);
        return result;
    }
    // Stale names are kept only once the resulting set has loaded.
    updater.staleFiles = stale;
    // For example, two staged files and one stale file give 3.
    int32_t filesToInstall = static_cast<int32_t>(updater.stagedFiles.size() + updater.staleFiles.size());
    emit(updater, KW_UPD_EVT_FILES_TO_INSTALL, &filesToInstall);
    emit(updater, KW_UPD_EVT_DONE);
    return KW_OK;
}

int32_t performInstall(KWUpdSdk& updater)
{
    if (updater.stagingFolder.empty())
        return KW_E_NOTHING_STAGED;
    // Both folders are reopened by the paths stored during the update.
    UniqueFd localFd(::open(updater.installFolder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    UniqueFd stagingFd(::open(updater.stagingFolder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (!localFd.valid() || !stagingFd.valid())
        return KW_E_IO;
    for (const auto& name : updater.stagedFiles) {
        // A failed rename returns at once; the staging state stays set and the stale files are
        // left in place.
        if (::renameat(stagingFd.get(), name.c_str(), localFd.get(), name.c_str()) != 0)
            return KW_E_IO;
    }
    // Delete failures are ignored.
    for (const auto& name : updater.staleFiles)
        ::unlinkat(localFd.get(), name.c_str(), 0);
    ::fsync(localFd.get());
    discardStaging(updater);
    return KW_OK;
}

} // namespace

KWUpdSdk::~KWUpdSdk()
{
    discardStaging(*this);
}

extern "C" {

// Returns null when memory runs out instead of throwing across the C interface.
KWUpdSdk* KWUpdSdkCreate(void)
{
    return new (std::nothrow) KWUpdSdk;
}

void KWUpdSdkDestroy(KWUpdSdk* updater)
{
    delete updater;
}

// String options are copied, so the caller's buffer need not outlive the call. A server without a
// supported scheme is refused before anything is stored.
int32_t KWUpdSdkSetOption(KWUpdSdk* updater, int32_t option, const void* value)
{
    if (!updater)
        return KW_E_INVALID_ARG;
    const auto text = [&](std::string& field) {
        if (!value)
            return KW_E_INVALID_ARG;
        field = static_cast<const char*>(value);
        return KW_OK;
    };
    switch (option) {
    case KW_UPD_SERVER:
        if (!value || schemeOf(static_cast<const char*>(value)).empty())
            return KW_E_INVALID_ARG;
        return text(updater->server);
    case KW_UPD_LOCAL_PATH:
        return text(updater->localPath);
    case KW_UPD_CA_INFO:
        return text(updater->caInfo);
    case KW_UPD_CALLBACK:
        updater->callback = reinterpret_cast<KWUpdEventCallback>(const_cast<void*>(value));
        return KW_OK;
    case KW_UPD_CALLBACK_CTX:
        updater->callbackContext = const_cast<void*>(value);
        return KW_OK;
    case KW_UPD_TIMEOUT_SECONDS: {
        // The timeout travels as an integer inside the pointer value itself, not as a pointer to
        // one.
        const auto seconds = reinterpret_cast<intptr_t>(value);
        if (seconds <= 0)
            return KW_E_INVALID_ARG;
        updater->timeoutSeconds = static_cast<long>(seconds);
        return KW_OK;
    }
    default:
        return KW_E_UNSUPPORTED;
    }
}

int32_t KWUpdSdkPerformUpdate(KWUpdSdk* updater)
{
    if (!updater)
        return KW_E_INVALID_ARG;
    // Exceptions such as std::bad_alloc become KW_E_IO, so none cross the C boundary.
    try {
        return performUpdate(*updater);
    } catch (...) {
        return KW_E_IO;
    }
}

int32_t KWUpdSdkPerformInstall(KWUpdSdk* updater)
{
    if (!updater)
        return KW_E_INVALID_ARG;
    try {
        // Exceptions become KW_E_IO here as well, for the same reason.
        return performInstall(*updater);
    } catch (...) {
        return KW_E_IO;
    }
}

} // extern "C"
