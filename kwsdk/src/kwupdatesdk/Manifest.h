#pragma once

#include "../common/Sha256.h"

#include <cstdint>
#include <string>
#include <vector>

namespace kwsdk {

// The feed's "manifest.json":
//   {"format": 1, "version": 20261213,
//    "files": [{"name": "main.kwdb", "size": 1234, "sha256": "<64 hex>"}]}
// Everything in it comes from outside, so it is checked before any name
// becomes a path or any size a buffer.
struct ManifestFile {
    std::string name;
    uint64_t size = 0;
    Sha256Digest sha256{};
};

struct Manifest {
    static constexpr size_t maxBytes = 1024 * 1024;
    static constexpr size_t maxFiles = 1000;
    static constexpr uint64_t maxFileBytes = 512ull * 1024 * 1024;
    static constexpr size_t maxNameLength = 128;

    int32_t version = 0;
    std::vector<ManifestFile> files;

    static bool parse(const std::string& text, Manifest& manifest, std::string& error);
    // Letters, digits, '.', '_' and '-'; not starting with a dot.
    static bool isSafeFileName(const std::string& name);
};

} // namespace kwsdk
