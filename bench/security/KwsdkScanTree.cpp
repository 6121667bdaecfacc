// Scans every regular file below a folder with the engine, the way one scan
// pass of the application does, and prints files, bytes and detections.
//   kwsdk_scan_tree <folder> [definitions folder]

#include "kwsdk/KwSdk.h"

#include <dlfcn.h>

#include <cstdio>
#include <filesystem>
#include <string>

namespace fs = std::filesystem;

int main(int argc, char** argv)
{
    if (argc < 2) {
        std::fprintf(stderr, "usage: %s <folder> [definitions folder]\n", argv[0]);
        return 2;
    }
    // With no second argument, the definitions come from the KWSDK_FEED_DIR build setting.
    const std::string definitions = argc > 2 ? argv[2] : KWSDK_FEED_DIR;
    void* library = ::dlopen(KWSDK_LIBRARY_DIR "/libkwscan.dylib", RTLD_NOW | RTLD_LOCAL);
    if (!library) {
        std::fprintf(stderr, "%s\n", ::dlerror());
        return 1;
    }
    auto initialize = reinterpret_cast<ThreatScanner_InitializeEx_t>(::dlsym(library, "ThreatScanner_InitializeEx"));
    auto create = reinterpret_cast<ThreatScanner_CreateInstance_t>(::dlsym(library, "ThreatScanner_CreateInstance"));
    auto setCallback
        = reinterpret_cast<ThreatScanner_SetScanCallback2_t>(::dlsym(library, "ThreatScanner_SetScanCallback2"));
    auto scanPath = reinterpret_cast<ThreatScanner_ScanPath_t>(::dlsym(library, "ThreatScanner_ScanPath"));
    auto destroy = reinterpret_cast<ThreatScanner_DestroyInstance_t>(::dlsym(library, "ThreatScanner_DestroyInstance"));

    KwInitializeParams params{};
    // The size must match the 160 bytes fixed by the header's assertions. A quarMaxFileSize of -1
    // means no limit on quarantined files.
    params.nStructSize = sizeof params;
    params.quarMaxFileSize = -1;
    char error[KW_ERROR_BUFFER_SIZE] = {};
    if (initialize(definitions.c_str(), error, &params) != KW_OK) {
        std::fprintf(stderr, "initialisation failed: %s\n", error);
        return 1;
    }
    KwScannerInstance* instance = nullptr;
    create(&instance);
    long detections = 0;
    // The callback leaves *action at KW_ACTION_NONE, so the engine makes no follow-up outcome
    // call. Each call is therefore one detection with status 3 or 4.
    setCallback(
        instance, [](const KwScanObjectRecord*, int32_t*, void* count) { ++*static_cast<long*>(count); }, &detections);
    long files = 0;
    unsigned long long bytes = 0;
    for (const auto& entry : fs::recursive_directory_iterator(argv[1])) {
        // is_regular_file follows symbolic links, so a link to a regular file is counted and
        // scanned. The iterator itself does not descend into linked folders.
        if (!entry.is_regular_file())
            continue;
        ++files;
        bytes += entry.file_size();
        scanPath(instance, 0, entry.path().c_str(), nullptr);
    }
    destroy(instance);
    std::printf("files=%ld bytes=%llu detections=%ld\n", files, bytes, detections);
    return 0;
}
