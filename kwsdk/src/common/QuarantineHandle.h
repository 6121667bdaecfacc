#pragma once

// How the engine hands a detected file to the quarantine library it was
// given at initialisation. The two libraries are loaded separately, so the
// handle itself carries the entry points; its first word identifies it.

#include <cstdint>

namespace kwsdk {

inline constexpr uint32_t quarantineHandleMagic = 0x4b575131; // "KWQ1"

struct QuarantineHandleOps {
    // Stores the content of `fd` (read from its start) as a new item for
    // `originalPath`; writes the new id (33 bytes with the NUL) into `idOut`.
    int32_t (*store)(void* handle, int fd, const char* originalPath, const char* threatName, int32_t scanStatus,
                     int64_t maxFileSize, char* idOut);
    // Removes an item that `store` made, when the original could not be removed.
    int32_t (*discard)(void* handle, const char* quarId);
};

struct QuarantineHandleHeader {
    uint32_t magic;
    const QuarantineHandleOps* ops;
};

} // namespace kwsdk
