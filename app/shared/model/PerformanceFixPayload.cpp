/*
 * JSON coding of PerformanceFixPayload. Writing emits "startupEntries" every time and adds each of
 * the three reports only when it is set. Reading checks for an object, requires "startupEntries"
 * and leaves a missing report empty.
 */
#include "shared/model/PerformanceFixPayload.h"

#include "shared/model/JsonCoding.h"

void to_json(nlohmann::json& json, const PerformanceFixPayload& payload)
{
    json = nlohmann::json{{"startupEntries", payload.startupEntries}};
    jsoncoding::putOptional(json, "CPUReport", payload.CPUReport);
    jsoncoding::putOptional(json, "diskHealthReport", payload.diskHealthReport);
    jsoncoding::putOptional(json, "batteryHealthReport", payload.batteryHealthReport);
}

void from_json(const nlohmann::json& json, PerformanceFixPayload& payload)
{
    jsoncoding::expectObject(json);
    PerformanceFixPayload decoded;
    decoded.startupEntries = jsoncoding::required<std::vector<StartupEntry>>(json, "startupEntries");
    decoded.CPUReport = jsoncoding::optional<CPUReport>(json, "CPUReport");
    decoded.diskHealthReport = jsoncoding::optional<DiskHealthReport>(json, "diskHealthReport");
    decoded.batteryHealthReport = jsoncoding::optional<BatteryHealthReport>(json, "batteryHealthReport");
    // Moved in only after every member has been read, so a read that throws leaves `payload` as it
    // was.
    payload = std::move(decoded);
}
