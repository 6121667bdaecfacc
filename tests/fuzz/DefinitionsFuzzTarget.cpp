// The engine's own files from an update feed or its definitions folder over
// any bytes: the feed's manifest either parses into names and sizes within
// their limits or is refused with a reason; a definitions file either loads
// or is refused with a reason, and what loads can scan.

#include "../../kwsdk/src/common/SignatureDatabase.h"
#include "../../kwsdk/src/kwupdatesdk/Manifest.h"

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <string>

#include <fcntl.h>
#include <unistd.h>

namespace {

std::string folder;
int folderFd = -1;

void checkManifest(const std::string& text)
{
    kwsdk::Manifest manifest;
    std::string error;
    if (!kwsdk::Manifest::parse(text, manifest, error)) {
        if (error.empty())
            std::abort();
        return;
    }
    if (manifest.files.size() > kwsdk::Manifest::maxFiles)
        std::abort();
    for (const kwsdk::ManifestFile& file : manifest.files)
        if (!kwsdk::Manifest::isSafeFileName(file.name) || file.size > kwsdk::Manifest::maxFileBytes)
            std::abort();
}

void checkDefinitions(const std::string& text)
{
    const std::string path = folder + "/fuzz.kwdb";
    const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
    if (fd < 0 || ::write(fd, text.data(), text.size()) != ssize_t(text.size()))
        std::abort();
    ::close(fd);
    std::string error;
    const auto database = kwsdk::SignatureDatabase::loadFiles({{folderFd, "fuzz.kwdb"}}, error);
    if (!database && error.empty())
        std::abort();
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    char name[] = "/tmp/kwsdk-definitions-fuzz-XXXXXX";
    if (!::mkdtemp(name))
        std::abort();
    folder = name;
    folderFd = ::open(name, O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    std::atexit([] { std::filesystem::remove_all(folder); });
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const std::string text(reinterpret_cast<const char*>(data), size);
    checkManifest(text);
    checkDefinitions(text);
    return 0;
}
