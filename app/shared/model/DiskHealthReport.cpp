/*
 * Codes DiskHealthReport as a JSON object with its two fields under their member names.
 */
#include "shared/model/DiskHealthReport.h"

#include "shared/model/JsonCoding.h"

void to_json(nlohmann::json& json, const DiskHealthReport& report)
{
    json = nlohmann::json{{"temperatureCelsius", report.temperatureCelsius}, {"SMARTStatus", report.SMARTStatus}};
}

void from_json(const nlohmann::json& json, DiskHealthReport& report)
{
    jsoncoding::expectObject(json);
    // Decoded into a local first, so a throw from either required read leaves `report` as it was.
    DiskHealthReport decoded;
    decoded.temperatureCelsius = jsoncoding::required<std::int64_t>(json, "temperatureCelsius");
    decoded.SMARTStatus = jsoncoding::required<std::string>(json, "SMARTStatus");
    report = std::move(decoded);
}
