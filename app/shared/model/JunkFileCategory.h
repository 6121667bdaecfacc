#pragma once

#include "shared/model/RawValueEnum.h"

#include <QString>

#include <nlohmann/json_fwd.hpp>

// The five kinds of junk folder that the review screens group by.
enum class JunkFileCategory { system, application, logAndReports, trash, development };

template <>
struct RawValues<JunkFileCategory> {
    static constexpr const char* typeName = "JunkFileCategory";
    static constexpr std::array<std::pair<JunkFileCategory, std::string_view>, 5> table{{
        {JunkFileCategory::system, "system"},
        {JunkFileCategory::application, "application"},
        {JunkFileCategory::logAndReports, "logAndReports"},
        {JunkFileCategory::trash, "trash"},
        {JunkFileCategory::development, "development"}
    }};
};

VURUVIZID_DECLARE_RAW_ENUM_JSON(JunkFileCategory);

// "System", "Applications", "Logs & Reports", "Trash", "Development", translated.
QString title(JunkFileCategory category);
