/*
 * JSON coding of SecurityScanData. Both counts are always written and required on read.
 */
#include "shared/model/SecurityScanData.h"

#include "shared/model/JsonCoding.h"

void to_json(nlohmann::json& json, const SecurityScanData& data)
{
    json = nlohmann::json{{"detectedThreats", data.detectedThreats}, {"quarantined", data.quarantined}};
    // An empty list is left out rather than written as [], so output for a scan that read
    // everything looks as it did before the member existed.
    if (!data.unscannedPaths.empty())
        json["unscannedPaths"] = data.unscannedPaths;
}

void from_json(const nlohmann::json& json, SecurityScanData& data)
{
    jsoncoding::expectObject(json);
    SecurityScanData decoded;
    decoded.detectedThreats = jsoncoding::required<std::int64_t>(json, "detectedThreats");
    decoded.quarantined = jsoncoding::required<std::int64_t>(json, "quarantined");
    // A missing member becomes an empty list, so an absent member and [] decode alike.
    decoded.unscannedPaths
        = jsoncoding::optional<std::vector<std::string>>(json, "unscannedPaths").value_or(std::vector<std::string>{});
    data = decoded;
}
