/*
 * Names the three cleanup categories shown as cards and rows, and gives each one a raw text for
 * the JSON coding declared at the end.
 */
#pragma once

#include "shared/model/RawValueEnum.h"

#include <nlohmann/json_fwd.hpp>

// The three cleanup categories that the screens show as cards and rows.
enum class CleanupUiSubStepId { junkFiles, largeAndOldFiles, duplicateFiles };

template <>
struct RawValues<CleanupUiSubStepId> {
    static constexpr const char* typeName = "CleanupUiSubStepId";
    // The entry count must match the enum's members. Each text is spelled like its enum name.
    static constexpr std::array<std::pair<CleanupUiSubStepId, std::string_view>, 3> table{{
        {CleanupUiSubStepId::junkFiles, "junkFiles"},
        {CleanupUiSubStepId::largeAndOldFiles, "largeAndOldFiles"},
        {CleanupUiSubStepId::duplicateFiles, "duplicateFiles"}
    }};
};

VURUVIZID_DECLARE_RAW_ENUM_JSON(CleanupUiSubStepId);
