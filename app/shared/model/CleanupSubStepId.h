#pragma once

#include "shared/model/RawValueEnum.h"

#include <nlohmann/json_fwd.hpp>

// The steps of a cleanup scan, in scan order; a set of them scopes a cleanup fix.
enum class CleanupSubStepId { diskSpace, junkFiles, largeAndOldFiles, duplicateFiles };

template <>
struct RawValues<CleanupSubStepId> {
    static constexpr const char* typeName = "CleanupSubStepId";
    static constexpr std::array<std::pair<CleanupSubStepId, std::string_view>, 4> table{{
        {CleanupSubStepId::diskSpace, "diskSpace"},
        {CleanupSubStepId::junkFiles, "junkFiles"},
        {CleanupSubStepId::largeAndOldFiles, "largeAndOldFiles"},
        {CleanupSubStepId::duplicateFiles, "duplicateFiles"}
    }};
};

VURUVIZID_DECLARE_RAW_ENUM_JSON(CleanupSubStepId);
