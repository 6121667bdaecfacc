#pragma once

#include "shared/model/Date.h"
#include "shared/model/StepResult.h"

#include <nlohmann/json_fwd.hpp>

#include <vector>

// One completed dashboard scan: the single record of the scan-history file.
// `steps` are in the order the areas ran; a fix replaces one at a time.
struct ScanResult {
    Date timestamp;
    std::vector<StepResult> steps;

    bool operator==(const ScanResult&) const = default;
};

void to_json(nlohmann::json& json, const ScanResult& result);
void from_json(const nlohmann::json& json, ScanResult& result);
