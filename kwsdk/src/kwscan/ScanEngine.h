#pragma once

#include "kwsdk/KwSdk.h"
#include "../common/SignatureDatabase.h"

#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>

namespace kwsdk {

// What one initialisation set up; scanner instances keep the one they were
// created with, so a re-initialisation never pulls it from under a scan.
struct EngineContext {
    std::shared_ptr<const SignatureDatabase> database;
    void* quarantine = nullptr;
    int64_t quarantineMaxFileSize = -1;
};

struct Detection {
    const Signature* signature = nullptr;
    // Stream offset of the pattern's first byte; none for a whole-file hash.
    std::optional<uint64_t> patternStart;
};

// Reads the first `length` bytes of `fd` and returns the first detection: a
// whole-file hash wins over patterns, then the pattern that ends first.
bool detect(const SignatureDatabase& database, int fd, uint64_t length, bool checkHashes, bool reportSuspicious,
            std::optional<Detection>& detection);
std::optional<Detection> detectInMemory(const SignatureDatabase& database, const uint8_t* data, size_t size,
                                        bool checkHashes, bool reportSuspicious);

} // namespace kwsdk

struct KwScannerInstance {
    std::shared_ptr<const kwsdk::EngineContext> context;
    std::mutex mutex; // one scan at a time per instance: the callback is never re-entered
    KwScanCallback2 callback = nullptr;
    void* callbackContext = nullptr;
    std::map<int32_t, int32_t> options;

    int32_t option(int32_t id, int32_t fallback) const
    {
        const auto found = options.find(id);
        return found == options.end() ? fallback : found->second;
    }
};
