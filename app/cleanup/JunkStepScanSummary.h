#pragma once

#include <nlohmann/json_fwd.hpp>

#include <cstdint>

// The tally of one junk folder: the files that emptying it would remove.
struct JunkStepScanSummary {
    std::int64_t count = 0;
    std::int64_t totalSizeBytes = 0;

    bool operator==(const JunkStepScanSummary&) const = default;
};

void to_json(nlohmann::json& json, const JunkStepScanSummary& summary);
void from_json(const nlohmann::json& json, JunkStepScanSummary& summary);
