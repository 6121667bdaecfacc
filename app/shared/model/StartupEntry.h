#pragma once

#include "shared/model/Date.h"
#include "shared/model/LaunchAgent.h"
#include "shared/model/LoginItem.h"
#include "shared/model/StartupSource.h"
#include "shared/model/Uuid.h"

#include <nlohmann/json_fwd.hpp>

#include <optional>
#include <string>

// One startup item as stored and shown; identified by `id`, equal when all ten
// fields are. JSON members are the field names; "loginItem" and "launchAgent"
// are left out when absent.
struct StartupEntry {
    // New on every scan.
    Uuid id;
    // Display name.
    std::string name;
    // The file-system path: the key that links an entry to an earlier scan.
    std::string path;
    StartupSource source = StartupSource::loginItem;
    bool isEnabled = true;
    // When the path was first seen by a scan.
    Date firstSeen;
    // The time of the latest scan that saw it.
    Date lastSeen;
    bool isNew = true;
    std::optional<LoginItem> loginItem;
    std::optional<LaunchAgent> launchAgent;

    bool operator==(const StartupEntry&) const = default;
};

void to_json(nlohmann::json& json, const StartupEntry& entry);
void from_json(const nlohmann::json& json, StartupEntry& entry);
