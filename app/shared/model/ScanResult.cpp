/*
 * JSON coding of ScanResult: "timestamp" and "steps" are both required. The steps array keeps its
 * order, and each element uses StepResult's own coding.
 */
#include "shared/model/ScanResult.h"

#include "shared/model/JsonCoding.h"

void to_json(nlohmann::json& json, const ScanResult& result)
{
    json = nlohmann::json{{"timestamp", result.timestamp}, {"steps", result.steps}};
}

void from_json(const nlohmann::json& json, ScanResult& result)
{
    jsoncoding::expectObject(json);
    ScanResult decoded;
    decoded.timestamp = jsoncoding::required<Date>(json, "timestamp");
    decoded.steps = jsoncoding::required<std::vector<StepResult>>(json, "steps");
    result = std::move(decoded);
}
