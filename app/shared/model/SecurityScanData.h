#pragma once

#include <nlohmann/json_fwd.hpp>

#include <cstdint>

// The security area's summary; both 0 is the area's empty data.
struct SecurityScanData {
    std::int64_t detectedThreats = 0;
    std::int64_t quarantined = 0;

    bool operator==(const SecurityScanData&) const = default;
};

void to_json(nlohmann::json& json, const SecurityScanData& data);
void from_json(const nlohmann::json& json, SecurityScanData& data);
