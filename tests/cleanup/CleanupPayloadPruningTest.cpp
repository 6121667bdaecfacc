#include "cleanup/CleanupPayloadPruning.h"

#include <gtest/gtest.h>

using namespace cleanuppruning;
using Subgroup = Group::Subgroup;

namespace {

Group junkGroup(std::string id, std::vector<Subgroup> subgroups)
{
    Group group{std::move(id), {}, 0, 0, std::vector<Subgroup>{}};
    for (const Subgroup& subgroup : subgroups) {
        group.count += subgroup.count;
        group.totalSizeBytes += subgroup.totalSizeBytes;
    }
    group.subgroups = std::move(subgroups);
    return group;
}

Group largeOldGroup(std::string id, std::vector<FileEntry> files)
{
    Group group{std::move(id), std::move(files), 0, 0, std::nullopt};
    group.count = std::int64_t(group.files.size());
    for (const FileEntry& file : group.files)
        group.totalSizeBytes += file.sizeBytes;
    return group;
}

FileUrl url(const std::string& path)
{
    return FileUrl::fromPath(path);
}

} // namespace

TEST(CleanupPayloadPruningTest, EmptiedJunkFoldersLeaveTheirGroups)
{
    const Subgroup caches{"systemCaches", 2, 200};
    const Subgroup logs{"systemLogs", 3, 300};
    const Subgroup trash{"trash", 1, 10};
    const Group system = junkGroup("system", {caches, logs});
    const Group bin = junkGroup("trash", {trash});
    // A junk group from an older payload that carries no folder tallies.
    const Group untallied{"logAndReports", {}, 7, 70, std::nullopt};

    struct Case {
        const char* name;
        std::vector<JunkFileGroup> emptied;
        std::vector<Group> expected;
    };
    const std::vector<Case> cases{
        {"nothing emptied", {}, {system, bin, untallied}},
        {"one folder of a group: its tally goes and the totals follow",
         {JunkFileGroup::systemCaches},
         {junkGroup("system", {logs}), bin, untallied}},
        {"every folder of a group: the group goes",
         {JunkFileGroup::systemLogs, JunkFileGroup::systemCaches},
         {bin, untallied}},
        {"a group without tallies stays whatever was emptied",
         {JunkFileGroup::userLogs, JunkFileGroup::userCrashReports, JunkFileGroup::trash},
         {system, untallied}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(junkGroupsWithout({system, bin, untallied}, c.emptied), c.expected);
    }
}

TEST(CleanupPayloadPruningTest, RemovedLargeAndOldItemsLeaveTheirGroups)
{
    const FileEntry film{"/home/u/Videos/film.mkv", 900, LargeOldFileType::large};
    const FileEntry clip{"/home/u/Videos/clip.mp4", 100, LargeOldFileType::old};
    const FileEntry tax{"/home/u/Documents/tax.ods", 5, LargeOldFileType::old};
    const std::vector<Group> groups{largeOldGroup("video", {film, clip}), largeOldGroup("document", {tax})};

    struct Case {
        const char* name;
        std::vector<FileUrl> removed;
        std::vector<Group> expected;
    };
    const std::vector<Case> cases{
        {"nothing removed", {}, groups},
        {"one item: the group is totalled again",
         {url("/home/u/Videos/film.mkv")},
         {largeOldGroup("video", {clip}), largeOldGroup("document", {tax})}},
        {"paths are compared standardised",
         {url("/home/u/Pictures/../Videos/./clip.mp4")},
         {largeOldGroup("video", {film}), largeOldGroup("document", {tax})}},
        {"every item of a group: the group goes", {url("/home/u/Documents/tax.ods")}, {groups[0]}},
        {"an item the scan did not list changes nothing", {url("/home/u/Videos/other.mkv")}, groups},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(largeOldGroupsWithout(groups, c.removed), c.expected);
    }
}

TEST(CleanupPayloadPruningTest, ASelectionKeepsOnlyWhatTheScanListedEachOnce)
{
    const std::vector<Group> largeOld{
        largeOldGroup("video", {FileEntry{"/home/u/Videos/film.mkv", 900, LargeOldFileType::large}})};
    const std::vector<DuplicateGroup> duplicates{
        DuplicateGroup{"ab12", DuplicateFileCategory::document, 2, 50, {{url("/home/u/Pictures/copy.pdf"), 50, false}}}};

    const CheckedSelection films = checkSelection(
        {url("/home/u/Videos/film.mkv"), url("/etc/passwd"), url("/home/u/Videos/./film.mkv")}, largeOld);
    EXPECT_EQ(films.listed, std::vector{url("/home/u/Videos/film.mkv")});
    EXPECT_EQ(films.unlisted, std::vector{url("/etc/passwd")});

    const CheckedSelection copies =
        checkSelection({url("/home/u/Documents/original.pdf"), url("/home/u/Pictures/copy.pdf")}, duplicates);
    EXPECT_EQ(copies.listed, std::vector{url("/home/u/Pictures/copy.pdf")});
    EXPECT_EQ(copies.unlisted, std::vector{url("/home/u/Documents/original.pdf")})
        << "a set's first copy is never listed, so never deleted";

    EXPECT_TRUE(checkSelection({url("/home/u/Videos/film.mkv")}, duplicates).listed.empty())
        << "an item listed in another kind of finding is refused";
}
