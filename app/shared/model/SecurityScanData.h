#pragma once

#include <nlohmann/json_fwd.hpp>

#include <cstdint>
#include <string>
#include <vector>

// The security area's summary; both 0 is the area's empty data.
struct SecurityScanData {
    std::int64_t detectedThreats = 0;
    std::int64_t quarantined = 0;
    // What the scan could not read, so could not find threats in: a scan
    // that names any is not clean. Written only when there is any
    // ("unscannedPaths"), so files written before read as they did.
    std::vector<std::string> unscannedPaths;

    // Whether the scan read everything it was to scan.
    bool readEverything() const { return unscannedPaths.empty(); }

    bool operator==(const SecurityScanData&) const = default;
};

void to_json(nlohmann::json& json, const SecurityScanData& data);
void from_json(const nlohmann::json& json, SecurityScanData& data);
