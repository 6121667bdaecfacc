#pragma once

#include "shared/model/FileUrl.h"
#include "shared/model/Uuid.h"

#include <nlohmann/json_fwd.hpp>

#include <optional>
#include <string>
#include <vector>

// A launch agent: on Linux, one of the user's systemd units.
// JSON: "url", "label", "programArguments" (left out when absent), "runAtLoad";
// reading makes a fresh `id`, so two reads never compare equal: match agents by `url`.
struct LaunchAgent {
    Uuid id = Uuid::random();
    // The unit file.
    FileUrl url;
    // The unit name.
    std::string label;
    // The unit's ExecStart, split into arguments.
    std::optional<std::vector<std::string>> programArguments;
    // Whether the unit is enabled for its target.
    bool runAtLoad = false;

    bool operator==(const LaunchAgent&) const = default;
};

void to_json(nlohmann::json& json, const LaunchAgent& agent);
void from_json(const nlohmann::json& json, LaunchAgent& agent);
