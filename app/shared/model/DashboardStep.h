#pragma once

#include "shared/model/DashboardStepId.h"
#include "shared/model/StepState.h"

#include <optional>

// The progress row of one step as the screens show it; identified by `id`,
// never stored. Created at idle with progress 0 when its flow starts.
struct DashboardStep {
    DashboardStepId id;
    StepState state = StepState::idle;
    // Fraction done, 0 to 1; nothing when no figure exists.
    std::optional<double> progress = 0.0;
};
