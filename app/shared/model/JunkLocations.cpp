#include "shared/model/JunkLocations.h"

#include "platform/HomeFolder.h"

#include <cstdlib>
#include <utility>

namespace {

struct FolderRule {
    bool underHome;
    const char* relative;
};

// The original table: home-relative folders under ~/Library, machine-wide ones under /Library.
FolderRule macOSRule(JunkFileGroup group)
{
    switch (group) {
    case JunkFileGroup::systemCaches: return {false, "Library/Caches/"};
    case JunkFileGroup::systemLogs: return {false, "Library/Logs/"};
    case JunkFileGroup::applicationSafari: return {true, "Library/Containers/com.apple.Safari/Data/Library/Caches/"};
    case JunkFileGroup::applicationChrome: return {true, "Library/Caches/Google/Chrome/"};
    case JunkFileGroup::applicationFirefox: return {true, "Library/Caches/Firefox/Profiles/"};
    case JunkFileGroup::userLogs: return {true, "Library/Logs/"};
    case JunkFileGroup::userCrashReports: return {true, "Library/Logs/DiagnosticReports/"};
    case JunkFileGroup::trash: return {true, ".Trash/"};
    case JunkFileGroup::xcodeArchives: return {true, "Library/Developer/Xcode/Archives/"};
    case JunkFileGroup::xcodeDerivedData: return {true, "Library/Developer/Xcode/DerivedData"};
    }
    return {true, ""};
}

// The Linux counterparts: the WebKit browser stands in for Safari, the user's
// own display-server logs for ~/Library/Logs, the system crash folder for the
// diagnostic reports (only the user's own files there count). The two Xcode
// folders keep their macOS paths and are absent on most machines.
FolderRule linuxRule(JunkFileGroup group)
{
    switch (group) {
    case JunkFileGroup::systemCaches: return {false, "var/cache/"};
    case JunkFileGroup::systemLogs: return {false, "var/log/"};
    case JunkFileGroup::applicationSafari: return {true, ".cache/epiphany/"};
    case JunkFileGroup::applicationChrome: return {true, ".cache/google-chrome/"};
    case JunkFileGroup::applicationFirefox: return {true, ".cache/mozilla/firefox/"};
    case JunkFileGroup::userLogs: return {true, ".local/share/xorg/"};
    case JunkFileGroup::userCrashReports: return {false, "var/crash/"};
    case JunkFileGroup::trash: return {true, ".local/share/Trash/"};
    case JunkFileGroup::xcodeArchives: return {true, "Library/Developer/Xcode/Archives/"};
    case JunkFileGroup::xcodeDerivedData: return {true, "Library/Developer/Xcode/DerivedData"};
    }
    return {true, ""};
}

FolderRule ruleFor(JunkLocations::Table table, JunkFileGroup group)
{
    return table == JunkLocations::Table::linuxFolders ? linuxRule(group) : macOSRule(group);
}

} // namespace

JunkLocations JunkLocations::current()
{
    // Tests and the headless driver move the machine-wide folders into a tree
    // of their own, so that they never empty the real /var folders.
    const char* root = std::getenv(systemRootVariable);
    if (root && root[0] == '/')
        return linuxTable(platform::homeFolderPath(), root);
    return linuxTable(platform::homeFolderPath());
}

JunkLocations JunkLocations::linuxTable(std::string home, std::string systemRoot)
{
    return JunkLocations{Table::linuxFolders, std::move(home), std::move(systemRoot)};
}

JunkLocations JunkLocations::macOSTable(std::string home, std::string systemRoot)
{
    return JunkLocations{Table::macOSFolders, std::move(home), std::move(systemRoot)};
}

FileUrl JunkLocations::folderURL(JunkFileGroup group) const
{
    const auto rule = ruleFor(table, group);
    const auto base = FileUrl::fromPath(rule.underHome ? home : systemRoot);
    return base.appending(rule.relative);
}

bool JunkLocations::isOutsideHome(JunkFileGroup group) const
{
    return !ruleFor(table, group).underHome;
}
