/*
 * Gives JunkFileGroup its JSON coding, maps each junk folder to the category it is reported under,
 * and resolves folders through the running user's JunkLocations.
 */
#include "shared/model/JunkFileGroup.h"

#include "shared/model/JsonCoding.h"

VURUVIZID_DEFINE_RAW_ENUM_JSON(JunkFileGroup)

#include "shared/model/JunkLocations.h"

JunkFileCategory category(JunkFileGroup group)
{
    switch (group) {
    case JunkFileGroup::systemCaches:
    case JunkFileGroup::systemLogs: return JunkFileCategory::system;
    case JunkFileGroup::applicationSafari:
    case JunkFileGroup::applicationChrome:
    case JunkFileGroup::applicationFirefox: return JunkFileCategory::application;
    case JunkFileGroup::userLogs:
    case JunkFileGroup::userCrashReports: return JunkFileCategory::logAndReports;
    case JunkFileGroup::trash: return JunkFileCategory::trash;
    case JunkFileGroup::xcodeArchives:
    case JunkFileGroup::xcodeDerivedData: return JunkFileCategory::development;
    }
    // Only a value outside the ten enumerators falls through to system.
    return JunkFileCategory::system;
}

std::vector<JunkFileGroup> groups(JunkFileCategory wanted)
{
    std::vector<JunkFileGroup> result;
    // Filters every group through category(), so the two stay in step; development, for example,
    // yields xcodeArchives and xcodeDerivedData.
    for (const auto group : allCases<JunkFileGroup>())
        if (category(group) == wanted)
            result.push_back(group);
    return result;
}

FileUrl folderURL(JunkFileGroup group)
{
    return JunkLocations::current().folderURL(group);
}
