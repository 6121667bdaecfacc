#pragma once

#include "shared/model/RawValueEnum.h"

#include <vector>
#include "shared/model/JunkFileCategory.h"

#include <nlohmann/json_fwd.hpp>

// The ten junk folders. The folder of each comes from JunkLocations, which
// knows both the Linux table (used here) and the original macOS one.
enum class JunkFileGroup { systemCaches, systemLogs, applicationSafari, applicationChrome, applicationFirefox, userLogs, userCrashReports, trash, xcodeArchives, xcodeDerivedData };

template <>
struct RawValues<JunkFileGroup> {
    static constexpr const char* typeName = "JunkFileGroup";
    static constexpr std::array<std::pair<JunkFileGroup, std::string_view>, 10> table{{
        {JunkFileGroup::systemCaches, "systemCaches"},
        {JunkFileGroup::systemLogs, "systemLogs"},
        {JunkFileGroup::applicationSafari, "applicationSafari"},
        {JunkFileGroup::applicationChrome, "applicationChrome"},
        {JunkFileGroup::applicationFirefox, "applicationFirefox"},
        {JunkFileGroup::userLogs, "userLogs"},
        {JunkFileGroup::userCrashReports, "userCrashReports"},
        {JunkFileGroup::trash, "trash"},
        {JunkFileGroup::xcodeArchives, "xcodeArchives"},
        {JunkFileGroup::xcodeDerivedData, "xcodeDerivedData"}
    }};
};

VURUVIZID_DECLARE_RAW_ENUM_JSON(JunkFileGroup);

class FileUrl;

JunkFileCategory category(JunkFileGroup group);
// The groups of a category, in declaration order.
std::vector<JunkFileGroup> groups(JunkFileCategory category);
// The group's folder for the running user (JunkLocations::current()).
FileUrl folderURL(JunkFileGroup group);
