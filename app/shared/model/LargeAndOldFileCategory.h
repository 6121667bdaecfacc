#pragma once

#include "shared/model/RawValueEnum.h"

#include <QString>

#include <nlohmann/json_fwd.hpp>

// The kinds of file the large and old files are sorted into.
enum class LargeAndOldFileCategory { video, image, document, archive, other };

template <>
struct RawValues<LargeAndOldFileCategory> {
    static constexpr const char* typeName = "LargeAndOldFileCategory";
    static constexpr std::array<std::pair<LargeAndOldFileCategory, std::string_view>, 5> table{{
        {LargeAndOldFileCategory::video, "video"},
        {LargeAndOldFileCategory::image, "image"},
        {LargeAndOldFileCategory::document, "document"},
        {LargeAndOldFileCategory::archive, "archive"},
        {LargeAndOldFileCategory::other, "other"}
    }};
};

VURUVIZID_DECLARE_RAW_ENUM_JSON(LargeAndOldFileCategory);

// "Video", "Images", "Documents", "Archives", "Other", translated.
QString title(LargeAndOldFileCategory category);
