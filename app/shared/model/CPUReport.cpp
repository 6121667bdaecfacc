/*
 * Converts a CPUReport to and from a JSON object whose keys are the field names. Decoding fills a
 * fresh report and replaces the caller's report only after every field has been read.
 */
#include "shared/model/CPUReport.h"

#include "shared/model/JsonCoding.h"

void to_json(nlohmann::json& json, const CPUReport& report)
{
    // heavyCPUProcesses is written as an array, each element through ProcessCPUInfo's own JSON
    // conversion.
    json = nlohmann::json{{"user", report.user},
                          {"system", report.system},
                          {"idle", report.idle},
                          {"nice", report.nice},
                          {"used", report.used},
                          {"heavyProcessCount", report.heavyProcessCount},
                          {"heavyCPUProcesses", report.heavyCPUProcesses}};
}

void from_json(const nlohmann::json& json, CPUReport& report)
{
    using jsoncoding::required;
    jsoncoding::expectObject(json);
    CPUReport decoded;
    decoded.user = required<double>(json, "user");
    decoded.system = required<double>(json, "system");
    decoded.idle = required<double>(json, "idle");
    decoded.nice = required<double>(json, "nice");
    decoded.used = required<double>(json, "used");
    decoded.heavyProcessCount = required<std::int64_t>(json, "heavyProcessCount");
    decoded.heavyCPUProcesses = required<std::vector<ProcessCPUInfo>>(json, "heavyCPUProcesses");
    // Moved in only once all seven fields are decoded, so the target is never left half-filled.
    report = std::move(decoded);
}
