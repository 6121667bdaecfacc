#pragma once

#include "shared/model/StepResult.h"

// What an area service's scan or fix hands back: the area's result and its fix
// payload (the one the scan found, or the one left after the fix).
template<typename Payload>
struct ServiceOutcome {
    StepResult result;
    Payload payload;
};
