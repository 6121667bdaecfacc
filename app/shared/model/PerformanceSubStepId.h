/*
 * Declares the performance area's sub-step cases and their raw-value table, so each case is stored
 * in JSON as its own name.
 */
#pragma once

#include "shared/model/RawValueEnum.h"

#include <nlohmann/json_fwd.hpp>

// The sub-step rows of the performance area.
enum class PerformanceSubStepId { startupItems, ram, cpu, diskHealth, battery };

template <>
struct RawValues<PerformanceSubStepId> {
    static constexpr const char* typeName = "PerformanceSubStepId";
    // The size of 5 must match the case count, and entries follow declaration order, which is the
    // order allCases returns.
    static constexpr std::array<std::pair<PerformanceSubStepId, std::string_view>, 5> table{{
        {PerformanceSubStepId::startupItems, "startupItems"},
        {PerformanceSubStepId::ram, "ram"},
        {PerformanceSubStepId::cpu, "cpu"},
        {PerformanceSubStepId::diskHealth, "diskHealth"},
        {PerformanceSubStepId::battery, "battery"}
    }};
};

VURUVIZID_DECLARE_RAW_ENUM_JSON(PerformanceSubStepId);
