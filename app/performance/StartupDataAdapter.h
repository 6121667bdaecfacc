#pragma once

#include "performance/StartupItemInfo.h"
#include "shared/model/Date.h"
#include "shared/model/StartupEntry.h"

#include <functional>
#include <string>
#include <vector>

// Turns raw startup items into entries, dropping system items and carrying
// the first-seen date of a path over from an earlier scan.
struct StartupDataAdapter {
    // Path prefixes whose items are the system's own; a plain, case-sensitive
    // string prefix test.
    std::vector<std::string> ignoredPaths;
    std::function<Date()> now = &Date::now;

    // The two prefixes every builder gives.
    static StartupDataAdapter standard();

    std::vector<StartupEntry> adapt(const std::vector<StartupItemInfo>& items,
                                    const std::vector<StartupEntry>& previousEntries) const;
};
