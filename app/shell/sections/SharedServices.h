#pragma once

#include <memory>

class AnalyticsEventSending;
class DiskAccessAuthorizing;
class FileSystemServiceProviding;
class MalwareScanning;
class RAMOptimizingService;
class TimeProviding;

// The services the application makes once and every section shares: a
// section builds its own services over them and never rebuilds them. The
// window and the headless driver make them with the same factory.
struct SharedServices {
    std::shared_ptr<const TimeProviding> timeProvider;
    // The home folder's bookmark, which the Cleanup area's fix requires.
    std::shared_ptr<DiskAccessAuthorizing> fileAccessPermissionsService;
    std::shared_ptr<const FileSystemServiceProviding> fileSystemService;
    // Where the sections' analytics events go; none sends none.
    std::shared_ptr<AnalyticsEventSending> analyticsManager;
    // The application's one memory monitor and purger.
    std::shared_ptr<RAMOptimizingService> ramOptimizingService;
    // The application's one malware scanner.
    std::shared_ptr<MalwareScanning> malwareScannerService;
};
