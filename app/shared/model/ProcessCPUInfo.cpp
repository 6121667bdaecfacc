/*
 * JSON coding of ProcessCPUInfo, with four required members named as the fields: "pid", "name",
 * "owner" and "CPUUsage".
 */
#include "shared/model/ProcessCPUInfo.h"

#include "shared/model/JsonCoding.h"

void to_json(nlohmann::json& json, const ProcessCPUInfo& info)
{
    json = nlohmann::json{{"pid", info.pid}, {"name", info.name}, {"owner", info.owner}, {"CPUUsage", info.CPUUsage}};
}

void from_json(const nlohmann::json& json, ProcessCPUInfo& info)
{
    jsoncoding::expectObject(json);
    ProcessCPUInfo decoded;
    decoded.pid = jsoncoding::required<std::int32_t>(json, "pid");
    decoded.name = jsoncoding::required<std::string>(json, "name");
    decoded.owner = jsoncoding::required<std::string>(json, "owner");
    decoded.CPUUsage = jsoncoding::required<double>(json, "CPUUsage");
    // Moved in only after all four reads succeed, so a read that throws leaves `info` as it was.
    info = std::move(decoded);
}
