/*
 * Holds one raw startup item as a scan gathers it, with the login item or launch agent it came
 * from. Its defaulted equality compares every field.
 */
#pragma once

#include "shared/model/LaunchAgent.h"
#include "shared/model/LoginItem.h"
#include "shared/model/StartupSource.h"
#include "shared/model/Uuid.h"

#include <optional>
#include <string>

// A raw startup item before adaptation into a StartupEntry.
struct StartupItemInfo {
    Uuid id;
    std::string name;
    std::string path;
    StartupSource source = StartupSource::loginItem;
    bool isEnabled = true;
    std::optional<LoginItem> loginItem;
    std::optional<LaunchAgent> launchAgent;

    bool operator==(const StartupItemInfo&) const = default;
};
