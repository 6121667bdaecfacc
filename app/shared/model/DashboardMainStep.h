#pragma once

#include "shared/model/RawValueEnum.h"

#include <QString>

#include <nlohmann/json_fwd.hpp>

// The three dashboard areas, in the order the engines run them by default.
enum class DashboardMainStep { cleanup, performance, security };

template <>
struct RawValues<DashboardMainStep> {
    static constexpr const char* typeName = "DashboardMainStep";
    static constexpr std::array<std::pair<DashboardMainStep, std::string_view>, 3> table{{
        {DashboardMainStep::cleanup, "cleanup"},
        {DashboardMainStep::performance, "performance"},
        {DashboardMainStep::security, "security"}
    }};
};

VURUVIZID_DECLARE_RAW_ENUM_JSON(DashboardMainStep);

// "Cleanup", "Performance", "Security", translated.
QString title(DashboardMainStep step);
