/*
 * Builds the performance area's shared empty summary and codes PerformanceScanData as JSON. The
 * startup items and the three summaries are required; the battery report is optional both ways.
 */
#include "shared/model/PerformanceScanData.h"

#include "shared/model/JsonCoding.h"

const PerformanceScanData& PerformanceScanData::empty()
{
    // Built once by the lambda on the first call and kept for the program's life; every caller
    // gets a reference to that one value, and C++ makes the first-call initialisation thread-safe.
    static const PerformanceScanData emptyData = [] {
        PerformanceScanData data;
        // Only idle is set on the CPU report; the rest of it keeps the type's defaults.
        data.CPUReport.idle = 100.0;
        data.ramLoad = RAMReport::empty();
        data.diskHealth = DiskHealthReport{0, "SMARTStatus__empty"};
        return data;
    }();
    return emptyData;
}

void to_json(nlohmann::json& json, const PerformanceScanData& data)
{
    json = nlohmann::json{{"startupItems", data.startupItems},
                          {"CPUReport", data.CPUReport},
                          {"ramLoad", data.ramLoad},
                          {"diskHealth", data.diskHealth}};
    jsoncoding::putOptional(json, "batteryHealth", data.batteryHealth);
}

void from_json(const nlohmann::json& json, PerformanceScanData& data)
{
    using jsoncoding::required;
    jsoncoding::expectObject(json);
    PerformanceScanData decoded;
    decoded.startupItems = required<std::vector<StartupEntry>>(json, "startupItems");
    decoded.CPUReport = required<CPUReport>(json, "CPUReport");
    decoded.ramLoad = required<RAMReport>(json, "ramLoad");
    decoded.diskHealth = required<DiskHealthReport>(json, "diskHealth");
    decoded.batteryHealth = jsoncoding::optional<BatteryHealthReport>(json, "batteryHealth");
    // Moved in last, so a read that throws leaves `data` unchanged.
    data = std::move(decoded);
}
