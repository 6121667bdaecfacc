/*
 * Builds the scan services, with the one clock created first and shared by the file system service
 * and the malware scanner, then hands the same instances to the sections as SharedServices.
 */
#include "app/context/ScanServices.h"

#include "performance/FileSystemService.h"
#include "performance/RAMOptimizingService.h"
#include "security/MalwareScannerService.h"
#include "shared/permissions/FileAccessPermissionsService.h"
#include "shared/time/TimeProvider.h"

ScanServices ScanServices::make()
{
    ScanServices services;
    // Made before the services that take it.
    services.clock = std::make_shared<TimeProvider>();
    services.fileAccess = std::make_shared<FileAccessPermissionsService>(QStringLiteral("SecurityScopedBookmarkKey"));
    services.fileSystem = std::make_shared<FileSystemService>(services.clock);
    services.ramOptimizer = std::make_shared<RAMOptimizingService>();
    services.malwareScanner = MalwareScannerService::make(MalwareScannerService::defaultInitParams(services.clock));
    return services;
}

// Copies the pointers, so every section shares these instances; only the analytics sender differs
// per call.
SharedServices ScanServices::shared(std::shared_ptr<AnalyticsEventSending> analytics) const
{
    SharedServices shared;
    shared.timeProvider = clock;
    shared.fileAccessPermissionsService = fileAccess;
    shared.fileSystemService = fileSystem;
    shared.analyticsManager = std::move(analytics);
    shared.ramOptimizingService = ramOptimizer;
    shared.malwareScannerService = malwareScanner;
    return shared;
}
