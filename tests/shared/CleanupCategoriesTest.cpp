/*
 * Pins the cleanup category tables: junk categories and their groups, file category raw values and
 * titles, and how an extension picks a duplicate category. It also checks the folder that each
 * junk group maps to. JunkLocations::macOSTable and linuxTable are called with explicit home and
 * root folders. The free folderURL function is checked against the environment, with a
 * TemporaryHome in place and with the system root variable set to different values. Raw values are
 * matched exactly, and titles are separate display text.
 */
#include "platform/HomeFolder.h"
#include "shared/model/DuplicateFileCategory.h"
#include "shared/model/JsonCoding.h"
#include "shared/model/JunkLocations.h"
#include "shared/model/LargeAndOldFileCategory.h"
#include "shared/model/LargeOldFileType.h"

#include <gtest/gtest.h>

#include "support/TemporaryHome.h"

namespace {

TEST(CleanupCategoriesTest, JunkCategoriesGroupsAndTitles)
{
    // The order of this list must match allCases, and each group list must match groups(category)
    // in order.
    const std::pair<JunkFileCategory, std::vector<JunkFileGroup>> expected[] = {
        {JunkFileCategory::system, {JunkFileGroup::systemCaches, JunkFileGroup::systemLogs}},
        {JunkFileCategory::application,
         {JunkFileGroup::applicationSafari, JunkFileGroup::applicationChrome, JunkFileGroup::applicationFirefox}},
        {JunkFileCategory::logAndReports, {JunkFileGroup::userLogs, JunkFileGroup::userCrashReports}},
        {JunkFileCategory::trash, {JunkFileGroup::trash}},
        {JunkFileCategory::development, {JunkFileGroup::xcodeArchives, JunkFileGroup::xcodeDerivedData}},
    };
    std::size_t index = 0;
    for (const auto& [category, groupList] : expected) {
        EXPECT_EQ(allCases<JunkFileCategory>()[index++], category);
        EXPECT_EQ(groups(category), groupList);
        for (const auto group : groupList)
            EXPECT_EQ(::category(group), category);
    }
    // Titles are display text and can differ from raw values: logAndReports shows as "Logs &
    // Reports".
    EXPECT_EQ(title(JunkFileCategory::logAndReports), "Logs & Reports");
    EXPECT_EQ(title(JunkFileCategory::application), "Applications");
    EXPECT_EQ(title(JunkFileCategory::trash), "Trash");
    EXPECT_EQ(rawValue(JunkFileGroup::trash), "trash");
    EXPECT_EQ(rawValue(JunkFileCategory::trash), "trash");
    // Raw value lookup is case-sensitive, so a capitalised name gives no group.
    EXPECT_EQ(fromRawValue<JunkFileGroup>("SystemCaches"), std::nullopt);
    EXPECT_EQ(fromRawValue<JunkFileGroup>("xcodeDerivedData"), JunkFileGroup::xcodeDerivedData);
}

TEST(CleanupCategoriesTest, FileCategoriesRawValuesAndTitles)
{
    EXPECT_EQ(fromRawValue<LargeAndOldFileCategory>("archive"), LargeAndOldFileCategory::archive);
    EXPECT_EQ(fromRawValue<LargeAndOldFileCategory>("Archive"), std::nullopt);
    EXPECT_EQ(title(LargeAndOldFileCategory::image), "Images");
    EXPECT_EQ(fromRawValue<LargeOldFileType>("old"), LargeOldFileType::old);
    // The order here must match allCases<DuplicateFileCategory>(); audio shows as "Music" while
    // its raw value stays "audio".
    const std::pair<DuplicateFileCategory, const char*> titles[] = {
        {DuplicateFileCategory::video, "Video"},   {DuplicateFileCategory::image, "Images"},
        {DuplicateFileCategory::document, "Documents"}, {DuplicateFileCategory::audio, "Music"},
        {DuplicateFileCategory::other, "Other"},
    };
    std::size_t index = 0;
    for (const auto& [category, text] : titles) {
        EXPECT_EQ(allCases<DuplicateFileCategory>()[index++], category);
        EXPECT_EQ(title(category), text);
    }
    EXPECT_EQ(rawValue(DuplicateFileCategory::audio), "audio");
    // JSON encoding writes the raw value as a quoted string.
    EXPECT_EQ(encodeJsonText(DuplicateFileCategory::audio), "\"audio\"");
}

TEST(CleanupCategoriesTest, CategoryOfAnExtension)
{
    // Extensions match without regard to case ("JPG", "MD", "WebM"). Only the last extension
    // counts, so "archive.tar.gz" is judged by "gz" and falls to other. A name with no extension
    // is also other.
    const std::pair<const char*, DuplicateFileCategory> cases[] = {
        {"Photo.JPG", DuplicateFileCategory::image},     {"notes.MD", DuplicateFileCategory::document},
        {"archive.tar.gz", DuplicateFileCategory::other}, {"README", DuplicateFileCategory::other},
        {"clip.WebM", DuplicateFileCategory::video},     {"song.flac", DuplicateFileCategory::audio},
        {"deck.numbers", DuplicateFileCategory::document}, {"x.\xc3\x89PUB", DuplicateFileCategory::other},
    };
    for (const auto& [name, category] : cases)
        EXPECT_EQ(duplicateFileCategory(FileUrl::fromPath(std::string("/d/") + name).pathExtension()), category)
            << name;
}

TEST(JunkLocationsTest, MacOSTableAsOriginallyLaidOut)
{
    // The home folder is passed in, so the table can be checked without touching the environment.
    const auto locations = JunkLocations::macOSTable("/Users/ana");
    // The system groups use fixed absolute folders; the others hang off the given home. Every
    // folder ends in a slash except xcodeDerivedData.
    const std::pair<JunkFileGroup, const char*> cases[] = {
        {JunkFileGroup::systemCaches, "/Library/Caches/"},
        {JunkFileGroup::systemLogs, "/Library/Logs/"},
        {JunkFileGroup::applicationSafari, "/Users/ana/Library/Containers/com.apple.Safari/Data/Library/Caches/"},
        {JunkFileGroup::applicationChrome, "/Users/ana/Library/Caches/Google/Chrome/"},
        {JunkFileGroup::applicationFirefox, "/Users/ana/Library/Caches/Firefox/Profiles/"},
        {JunkFileGroup::userLogs, "/Users/ana/Library/Logs/"},
        {JunkFileGroup::userCrashReports, "/Users/ana/Library/Logs/DiagnosticReports/"},
        {JunkFileGroup::trash, "/Users/ana/.Trash/"},
        {JunkFileGroup::xcodeArchives, "/Users/ana/Library/Developer/Xcode/Archives/"},
        {JunkFileGroup::xcodeDerivedData, "/Users/ana/Library/Developer/Xcode/DerivedData"},
    };
    for (const auto& [group, path] : cases)
        EXPECT_EQ(locations.folderURL(group).rawPath(), path) << rawValue(group);
    // The user's logs folder holds the crash reports folder.
    EXPECT_EQ(locations.folderURL(JunkFileGroup::userCrashReports).rawPath().rfind(
                  locations.folderURL(JunkFileGroup::userLogs).rawPath(), 0),
              0u);
    // isOutsideHome is true for the system folders and false for those under the home folder.
    EXPECT_TRUE(locations.isOutsideHome(JunkFileGroup::systemLogs));
    EXPECT_FALSE(locations.isOutsideHome(JunkFileGroup::userCrashReports));
}

TEST(JunkLocationsTest, LinuxTableWithMovableRoots)
{
    // The second argument moves every machine-wide folder; its trailing slash is joined without
    // doubling, so "/tmp/root/" plus "var/cache/" gives "/tmp/root/var/cache/".
    const auto locations = JunkLocations::linuxTable("/home/ana", "/tmp/root/");
    const std::pair<JunkFileGroup, const char*> cases[] = {
        {JunkFileGroup::systemCaches, "/tmp/root/var/cache/"},
        {JunkFileGroup::systemLogs, "/tmp/root/var/log/"},
        {JunkFileGroup::applicationSafari, "/home/ana/.cache/epiphany/"},
        {JunkFileGroup::applicationChrome, "/home/ana/.cache/google-chrome/"},
        {JunkFileGroup::applicationFirefox, "/home/ana/.cache/mozilla/firefox/"},
        {JunkFileGroup::userLogs, "/home/ana/.local/share/xorg/"},
        {JunkFileGroup::userCrashReports, "/tmp/root/var/crash/"},
        {JunkFileGroup::trash, "/home/ana/.local/share/Trash/"},
        {JunkFileGroup::xcodeArchives, "/home/ana/Library/Developer/Xcode/Archives/"},
        {JunkFileGroup::xcodeDerivedData, "/home/ana/Library/Developer/Xcode/DerivedData"},
    };
    for (const auto& [group, path] : cases)
        EXPECT_EQ(locations.folderURL(group).rawPath(), path) << rawValue(group);
    // On this table crash reports live under the moved root, so they count as outside home even
    // though the macOS table puts them under it.
    EXPECT_TRUE(locations.isOutsideHome(JunkFileGroup::userCrashReports));
    EXPECT_FALSE(locations.isOutsideHome(JunkFileGroup::trash));
    // Without a root argument, machine-wide folders start at "/".
    EXPECT_EQ(JunkLocations::linuxTable("/home/ana").folderURL(JunkFileGroup::systemLogs).rawPath(), "/var/log/");
}

TEST(JunkLocationsTest, CurrentLocationsFollowTheHomeVariable)
{
    // While home exists, platform::homeFolderPath is expected to return its path, and the free
    // folderURL follows it.
    testsupport::TemporaryHome home;
    EXPECT_EQ(platform::homeFolderPath(), home.path().toStdString());
    EXPECT_EQ(folderURL(JunkFileGroup::trash).rawPath(), home.path().toStdString() + "/.local/share/Trash/");
    // Machine-wide folders ignore the home folder and keep the default root.
    EXPECT_EQ(folderURL(JunkFileGroup::systemCaches).rawPath(), "/var/cache/");
}

TEST(JunkLocationsTest, MachineWideFoldersMoveWithTheirSetting)
{
    testsupport::TemporaryHome home;
    // Each row gives a value for the root variable and the crash folder expected from it. With or
    // without a trailing slash the root gives the same path. A relative or empty value falls back
    // to "/".
    const struct {
        const char* setting;
        std::string crashFolder;
    } cases[] = {
        {"/tmp/machine", "/tmp/machine/var/crash/"},
        {"/tmp/machine/", "/tmp/machine/var/crash/"},
        {"relative/root", "/var/crash/"},  // only an absolute folder counts
        {"", "/var/crash/"},
    };
    for (const auto& testCase : cases) {
        // The variable is read on each folderURL call, so changing it between rows takes effect at
        // once.
        qputenv(JunkLocations::systemRootVariable, testCase.setting);
        EXPECT_EQ(folderURL(JunkFileGroup::userCrashReports).rawPath(), testCase.crashFolder) << testCase.setting;
        // The root setting moves only machine-wide folders; the trash stays under the home folder.
        EXPECT_EQ(folderURL(JunkFileGroup::trash).rawPath(), home.path().toStdString() + "/.local/share/Trash/");
    }
    // Unset so that later tests see the default root.
    qunsetenv(JunkLocations::systemRootVariable);
}

} // namespace
