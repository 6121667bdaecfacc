/*
 * Declares the seven step states and pairs each one with its raw string, which the shared raw-enum
 * macros use to code it as JSON text.
 */
#pragma once

#include "shared/model/RawValueEnum.h"

#include <nlohmann/json_fwd.hpp>

// The state of one step of a scan or fix.
enum class StepState { idle, inProgress, completed, canceled, failed, notAvailable, skipped };

template <>
struct RawValues<StepState> {
    static constexpr const char* typeName = "StepState";
    // Seven pairs, one per case, each case listed once in declaration order.
    static constexpr std::array<std::pair<StepState, std::string_view>, 7> table{{
        {StepState::idle, "idle"},
        {StepState::inProgress, "inProgress"},
        {StepState::completed, "completed"},
        {StepState::canceled, "canceled"},
        {StepState::failed, "failed"},
        {StepState::notAvailable, "notAvailable"},
        {StepState::skipped, "skipped"}
    }};
};

VURUVIZID_DECLARE_RAW_ENUM_JSON(StepState);
