/*
 * Runs the startup step of a scan. Login items are read from the management service and each
 * becomes a raw item named by displayName() and marked enabled. The adapter then turns them into
 * entries, matched against the previous ones. Launch agents are listed only so that their count is
 * logged.
 */
#include "performance/StartupManager.h"

#include <exception>

StartupManager::StartupManager(std::shared_ptr<StartupManagementService> loginItemsManager,
                               StartupDataAdapter adapter, AppLogger logger)
    : m_loginItemsManager(std::move(loginItemsManager))
    , m_adapter(std::move(adapter))
    , m_logger(std::move(logger))
{
}

std::vector<StartupEntry> StartupManager::scan(const std::vector<StartupEntry>& previousEntries) const
{
    m_logger.info(QStringLiteral("🚀 Starting startup scan..."));
    // loginItems() must run first: it refills the names that displayName() reads below.
    const std::vector<LoginItem> loginItems = m_loginItemsManager->loginItems();
    m_logger.debug(QStringLiteral("🔍 Found %1 raw login items").arg(loginItems.size()));

    // The launch agents are only counted: they do not become entries.
    size_t agentCount = 0;
    try {
        // A failure to list the units is swallowed and counted as 0, which keeps scan() from
        // throwing.
        agentCount = m_loginItemsManager->launchAgents().size();
    } catch (const std::exception&) {
        agentCount = 0;
    }
    m_logger.debug(QStringLiteral("🔍 Found %1 raw launch agents").arg(agentCount));

    std::vector<StartupItemInfo> items;
    for (const LoginItem& item : loginItems) {
        StartupItemInfo info;
        info.id = item.id;
        info.name = m_loginItemsManager->displayName(item);
        info.path = item.url.path();
        info.source = StartupSource::loginItem;
        info.isEnabled = true;
        info.loginItem = item;
        items.push_back(std::move(info));
    }
    // The adapter drops items under ignored prefixes, so the entry count can be lower than the
    // login item count.
    std::vector<StartupEntry> entries = m_adapter.adapt(items, previousEntries);
    m_logger.info(QStringLiteral("Adapted to %1 startup entries").arg(entries.size()));
    m_logger.success(QStringLiteral("Startup scan complete"));
    return entries;
}
