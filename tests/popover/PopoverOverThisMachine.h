#pragma once

#include "MockStorageService.h"

#include "performance/FileSystemService.h"
#include "performance/RAMOptimizingService.h"
#include "platform/ProcNetworkInterfaceReader.h"
#include "popover/MenuPopover.h"
#include "shared/time/TimeProvider.h"

#include <functional>
#include <memory>

// What the popover's drawn pages stand on in the tests: this machine's own
// memory, disk and network monitors, and a storage page whose scan is over at
// once. `openMainWindow` stands in for the application's main window.
inline MenuPopover::Dependencies popoverOverThisMachine(RAMOptimizingService& ram, CPUHistoryStore& history,
                                                         std::function<void()> openMainWindow)
{
    MenuPopover::Dependencies dependencies;
    dependencies.dashboard = MenuPopoverDashboardViewModel::Dependencies::system(&ram);
    dependencies.cpuHistory = &history;
    dependencies.fileSystem = std::make_shared<FileSystemService>(std::make_shared<TimeProvider>());
    dependencies.network = std::make_shared<platform::ProcNetworkInterfaceReader>();
    dependencies.makeStorageService = [] {
        auto service = std::make_shared<MockStorageService>();
        service->completeScanNow();
        return service;
    };
    dependencies.openMainWindow = std::move(openMainWindow);
    return dependencies;
}
