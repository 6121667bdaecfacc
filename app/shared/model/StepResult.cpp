/*
 * JSON coding of StepResult: "stepId", "state" and "data" are all required, and "data" uses
 * ScanStepData's single-case object form.
 */
#include "shared/model/StepResult.h"

#include "shared/model/JsonCoding.h"

void to_json(nlohmann::json& json, const StepResult& result)
{
    json = nlohmann::json{{"stepId", result.stepId}, {"state", result.state}, {"data", result.data}};
}

void from_json(const nlohmann::json& json, StepResult& result)
{
    jsoncoding::expectObject(json);
    StepResult decoded;
    decoded.stepId = jsoncoding::required<DashboardMainStep>(json, "stepId");
    decoded.state = jsoncoding::required<StepState>(json, "state");
    decoded.data = jsoncoding::required<ScanStepData>(json, "data");
    // Moved in last, so a read that throws leaves `result` as it was.
    result = std::move(decoded);
}
