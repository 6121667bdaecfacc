#pragma once

#include "../common/FileIo.h"
#include "../common/QuarantineHandle.h"
#include "../common/Sha256.h"

#include <cstdint>
#include <ctime>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

namespace kwsdk {

// One quarantined item as its metadata file describes it.
struct QuarantineItem {
    std::string id;
    std::string originalPath;
    std::optional<std::string> threatName;
    int32_t scanStatus = 0;
    uint32_t mode = 0600;
    // When the file's content last changed, as it was quarantined (absent
    // in items stored before it was kept).
    std::optional<struct timespec> modified;
    int64_t quarantineTime = 0;
    Sha256Digest sha256{};
    uint64_t fileSize = 0;
    std::string key; // 32 bytes of AES-256 key followed by 16 bytes of counter
};

// The quarantine folder: per item "<id>.data" (the content encrypted with a
// key of its own, so it neither runs nor matches a signature) and
// "<id>.json" (metadata, written atomically after the data; an item exists
// once its metadata does). Ids are 32 lower-case hexadecimal digits and are
// checked before they become part of a path.
class QuarantineStore {
public:
    QuarantineStore();

    int32_t setFolder(const std::string& folder);
    void setMaxFileSize(int64_t bytes) { m_maxFileSize = bytes; }

    int32_t store(int fd, const std::string& originalPath, const char* threatName, int32_t scanStatus,
                  int64_t maxFileSize, std::string& id);
    int32_t discard(const std::string& id);
    int32_t list(std::vector<QuarantineItem>& items);
    int32_t get(const std::string& id, QuarantineItem& item);
    int32_t remove(const std::string& id);
    int32_t restore(const std::string& id, const std::string& targetPath);
    int32_t removeAll();

    static bool isValidId(const std::string& id);

    QuarantineHandleHeader header; // must stay the first member: the engine reads it

private:
    static void removeLeftovers(int folderFd);
    int32_t readItem(const std::string& id, QuarantineItem& item);
    int32_t removeLocked(const std::string& id);

    std::mutex m_mutex;
    UniqueFd m_folder;
    int64_t m_maxFileSize = -1;
};

} // namespace kwsdk
