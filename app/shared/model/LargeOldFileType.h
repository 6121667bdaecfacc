#pragma once

#include "shared/model/RawValueEnum.h"

#include <nlohmann/json_fwd.hpp>

// Why a file was listed as large or old; a file that is both is `large`.
enum class LargeOldFileType { large, old };

template <>
struct RawValues<LargeOldFileType> {
    static constexpr const char* typeName = "LargeOldFileType";
    static constexpr std::array<std::pair<LargeOldFileType, std::string_view>, 2> table{{
        {LargeOldFileType::large, "large"},
        {LargeOldFileType::old, "old"}
    }};
};

VURUVIZID_DECLARE_RAW_ENUM_JSON(LargeOldFileType);
