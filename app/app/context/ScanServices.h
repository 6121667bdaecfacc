#pragma once

#include "shell/sections/SharedServices.h"

#include <memory>

class AnalyticsEventSending;
class FileAccessPermissionsService;
class FileSystemService;
class MalwareScannerService;
class RAMOptimizingService;
class TimeProvider;

// The services every scan runs over, made once per process: the clock, the
// home folder's access grant, the file system facts, the one memory monitor
// and the one malware scanner. The window's context and the headless driver
// both make them here, so both scan over the same services.
struct ScanServices {
    std::shared_ptr<TimeProvider> clock;
    std::shared_ptr<FileAccessPermissionsService> fileAccess;
    std::shared_ptr<FileSystemService> fileSystem;
    std::shared_ptr<RAMOptimizingService> ramOptimizer;
    std::shared_ptr<MalwareScannerService> malwareScanner;

    static ScanServices make();

    // What the sections receive; `analytics` is where their events go (null sends none).
    SharedServices shared(std::shared_ptr<AnalyticsEventSending> analytics) const;
};
