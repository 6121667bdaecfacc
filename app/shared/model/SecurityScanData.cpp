#include "shared/model/SecurityScanData.h"

#include "shared/model/JsonCoding.h"

void to_json(nlohmann::json& json, const SecurityScanData& data)
{
    json = nlohmann::json{{"detectedThreats", data.detectedThreats}, {"quarantined", data.quarantined}};
}

void from_json(const nlohmann::json& json, SecurityScanData& data)
{
    jsoncoding::expectObject(json);
    SecurityScanData decoded;
    decoded.detectedThreats = jsoncoding::required<std::int64_t>(json, "detectedThreats");
    decoded.quarantined = jsoncoding::required<std::int64_t>(json, "quarantined");
    data = decoded;
}
