/*
 * Builds a scan's startup entries from raw items. Items whose path starts with an ignored prefix
 * are dropped, and each remaining item is copied field by field into an entry. Its first-seen date
 * comes from an earlier entry with the same path, else from the scan time.
 */
#include "performance/StartupDataAdapter.h"

#include <algorithm>
#include <map>

StartupDataAdapter StartupDataAdapter::standard()
{
    return StartupDataAdapter{{"/System/Library", "/usr/libexec"}};
}

std::vector<StartupEntry> StartupDataAdapter::adapt(const std::vector<StartupItemInfo>& items,
                                                    const std::vector<StartupEntry>& previousEntries) const
{
    // Two earlier entries can share a path (two login items resolving to one
    // file); the first one's first-seen date is kept.
    std::map<std::string, Date> firstSeenByPath;
    for (const StartupEntry& entry : previousEntries)
        firstSeenByPath.emplace(entry.path, entry.firstSeen);

    // The clock is read once per scan, so every new entry's firstSeen and every entry's lastSeen
    // share one value.
    const Date scanTime = now();
    std::vector<StartupEntry> entries;
    for (const StartupItemInfo& item : items) {
        // For example, "/usr/libexec/foo" starts with "/usr/libexec" and is skipped before any
        // entry is built.
        const bool ignored = std::any_of(ignoredPaths.begin(), ignoredPaths.end(),
                                         [&](const std::string& prefix) { return item.path.starts_with(prefix); });
        if (ignored)
            continue;
        const auto earlier = firstSeenByPath.find(item.path);
        StartupEntry entry;
        entry.id = item.id;
        entry.name = item.name;
        entry.path = item.path;
        entry.source = item.source;
        entry.isEnabled = item.isEnabled;
        // A path first seen at T1 and scanned again at T2 gets firstSeen T1 and lastSeen T2.
        entry.firstSeen = earlier == firstSeenByPath.end() ? scanTime : earlier->second;
        entry.lastSeen = scanTime;
        entry.isNew = true;
        entry.loginItem = item.loginItem;
        entry.launchAgent = item.launchAgent;
        entries.push_back(std::move(entry));
    }
    return entries;
}
