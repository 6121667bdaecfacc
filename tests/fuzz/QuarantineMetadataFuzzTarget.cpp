// A quarantined item's metadata file over any bytes: the listing still
// succeeds and still holds the other item; the damaged item is either read
// as the item it names or left out as damaged, and is never restored from
// metadata that does not read.

#include "../../kwsdk/src/kwquar/QuarantineStore.h"
#include "kwsdk/KwSdk.h"

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include <fcntl.h>
#include <unistd.h>

namespace {

std::string folder;
kwsdk::QuarantineStore* store = nullptr;
std::string keptId;
const std::string fuzzedId(32, 'a');

bool listed(const std::vector<kwsdk::QuarantineItem>& items, const std::string& id)
{
    return std::any_of(items.begin(), items.end(), [&](const kwsdk::QuarantineItem& item) { return item.id == id; });
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    char name[] = "/tmp/kwsdk-quarantine-fuzz-XXXXXX";
    if (!::mkdtemp(name))
        std::abort();
    folder = name;
    std::atexit([] { std::filesystem::remove_all(folder); });
    store = new kwsdk::QuarantineStore();
    if (store->setFolder(folder + "/store") != KW_OK)
        std::abort();
    // One item the fuzzed one sits beside, stored the ordinary way.
    const std::string original = folder + "/kept.txt";
    std::ofstream(original) << "kept";
    const int fd = ::open(original.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0 || store->store(fd, original, "Kept", 1, 1 << 20, keptId) != KW_OK)
        std::abort();
    ::close(fd);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const std::string metadata = folder + "/store/" + fuzzedId + ".json";
    std::ofstream(metadata, std::ios::binary | std::ios::trunc).write(reinterpret_cast<const char*>(data),
                                                                      std::streamsize(size));
    std::vector<kwsdk::QuarantineItem> items;
    if (store->list(items) != KW_OK || !listed(items, keptId))
        std::abort();
    kwsdk::QuarantineItem item;
    const int32_t got = store->get(fuzzedId, item);
    if (got == KW_OK ? item.id != fuzzedId || !listed(items, fuzzedId) : got != KW_E_INTEGRITY)
        std::abort();
    if (got != KW_OK && store->restore(fuzzedId, folder + "/restored") == KW_OK)
        std::abort();
    return 0;
}
