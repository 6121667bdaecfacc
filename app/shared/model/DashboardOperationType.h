/*
 * Names the dashboard's two operations and maps each to its raw text, "scan" or "fix", for the
 * JSON coding declared below.
 */
#pragma once

#include "shared/model/RawValueEnum.h"

#include <nlohmann/json_fwd.hpp>

// The two operations of the dashboard flow.
enum class DashboardOperationType { scan, fix };

template <>
struct RawValues<DashboardOperationType> {
    static constexpr const char* typeName = "DashboardOperationType";
    static constexpr std::array<std::pair<DashboardOperationType, std::string_view>, 2> table{{
        {DashboardOperationType::scan, "scan"},
        {DashboardOperationType::fix, "fix"}
    }};
};

VURUVIZID_DECLARE_RAW_ENUM_JSON(DashboardOperationType);
