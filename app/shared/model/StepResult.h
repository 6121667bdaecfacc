#pragma once

#include "shared/model/DashboardMainStep.h"
#include "shared/model/ScanStepData.h"
#include "shared/model/StepState.h"

#include <nlohmann/json_fwd.hpp>

// The result of one area's step. The data's case is the area's (the engines
// build it so; reading does not check it). JSON: "stepId", "state", "data".
struct StepResult {
    DashboardMainStep stepId = DashboardMainStep::cleanup;
    StepState state = StepState::idle;
    ScanStepData data;

    bool operator==(const StepResult&) const = default;
};

void to_json(nlohmann::json& json, const StepResult& result);
void from_json(const nlohmann::json& json, StepResult& result);
