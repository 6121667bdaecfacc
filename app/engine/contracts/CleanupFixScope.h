#pragma once

#include "shared/model/CleanupSubStepId.h"

#include <initializer_list>
#include <set>

// Which cleanup sub-steps a cleanup fix covers. Equal when the sets hold the
// same members, whatever order they were given in.
struct CleanupFixScope {
    std::set<CleanupSubStepId> subSteps;

    static CleanupFixScope only(std::set<CleanupSubStepId> subSteps) { return {std::move(subSteps)}; }
    static CleanupFixScope only(std::initializer_list<CleanupSubStepId> subSteps) { return {subSteps}; }

    bool covers(CleanupSubStepId subStep) const { return subSteps.contains(subStep); }
    bool operator==(const CleanupFixScope&) const = default;
};
