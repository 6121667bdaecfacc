#pragma once

#include "shared/model/RawValueEnum.h"

#include <QString>
#include <string_view>

#include <nlohmann/json_fwd.hpp>

// The kinds of file duplicate groups are sorted into; the case order is also
// the order of the duplicate groups.
enum class DuplicateFileCategory { video, image, document, audio, other };

template <>
struct RawValues<DuplicateFileCategory> {
    static constexpr const char* typeName = "DuplicateFileCategory";
    static constexpr std::array<std::pair<DuplicateFileCategory, std::string_view>, 5> table{{
        {DuplicateFileCategory::video, "video"},
        {DuplicateFileCategory::image, "image"},
        {DuplicateFileCategory::document, "document"},
        {DuplicateFileCategory::audio, "audio"},
        {DuplicateFileCategory::other, "other"}
    }};
};

VURUVIZID_DECLARE_RAW_ENUM_JSON(DuplicateFileCategory);

// "Video", "Images", "Documents", "Music", "Other", translated.
QString title(DuplicateFileCategory category);
// The category of a file-name extension (no dot, possibly empty): ASCII letters
// are lowered, then looked up exactly; anything unknown is `other`.
DuplicateFileCategory duplicateFileCategory(std::string_view pathExtension);
