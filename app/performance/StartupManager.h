#pragma once

#include "performance/StartupDataAdapter.h"
#include "performance/StartupManagementService.h"
#include "shared/logging/AppLogger.h"
#include "shared/model/StartupEntry.h"

#include <memory>
#include <vector>

// The startup-items step of the performance scan: reads the login items (and
// counts the launch agents) and adapts them into startup entries.
class StartupManager {
public:
    StartupManager(std::shared_ptr<StartupManagementService> loginItemsManager, StartupDataAdapter adapter,
                   AppLogger logger);

    // Never throws. Main thread.
    std::vector<StartupEntry> scan(const std::vector<StartupEntry>& previousEntries) const;

    const std::shared_ptr<StartupManagementService>& loginItemsManager() const { return m_loginItemsManager; }

private:
    std::shared_ptr<StartupManagementService> m_loginItemsManager;
    StartupDataAdapter m_adapter;
    AppLogger m_logger;
};
