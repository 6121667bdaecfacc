/*
 * Exercises the cleanuppruning helpers that trim a scan's findings after a cleanup. Junk groups
 * lose emptied or partly emptied folders, large-and-old groups lose removed files, and duplicate
 * sets lose removed copies. A selection is split into items the scan listed and items it did not.
 * Two local builders compute a group's count and size from its parts, so each expected value is
 * totalled the same way as the input. Each test runs a table of named cases through one function
 * and compares whole groups, which print as JSON on failure.
 */
#include "cleanup/CleanupPayloadPruning.h"

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include <ostream>

using namespace cleanuppruning;
using Subgroup = Group::Subgroup;

// Groups print as their JSON in failure messages.
void PrintTo(const Group& group, std::ostream* out)
{
    *out << nlohmann::json(group).dump();
}

void PrintTo(const DuplicateGroup& group, std::ostream* out)
{
    *out << nlohmann::json(group).dump();
}

namespace {

Group junkGroup(std::string id, std::vector<Subgroup> subgroups)
{
    // Totals are summed from the subgroups, and the group built here always carries a subgroup
    // list, unlike an untallied group, which holds none.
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
    // Large-and-old groups have no subgroups. Count is the number of files and size is their sum,
    // so {film, clip} gives 2 and 1,000 bytes.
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
    // A Subgroup holds a folder's name, file count and byte size, so "system" totals 5 files and
    // 500 bytes.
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
    // Expected groups are rebuilt with junkGroup, so losing systemCaches leaves "system" at 3
    // files and 300 bytes.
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

// A folder whose emptying the deletion lock stopped part way keeps its tally
// less what went from it, so the findings count what is still there.
TEST(CleanupPayloadPruningTest, AJunkFolderLeftUnfinishedKeepsWhatIsStillInIt)
{
    const Subgroup caches{"systemCaches", 5, 500};
    const Subgroup logs{"systemLogs", 3, 300};
    const Subgroup trash{"trash", 1, 10};
    const Group system = junkGroup("system", {caches, logs});
    const Group bin = junkGroup("trash", {trash});
    const Group untallied{"logAndReports", {}, 7, 70, std::nullopt};

    struct Case {
        const char* name;
        std::vector<UnfinishedJunkFolder> unfinished;
        std::vector<Group> expected;
    };
    // For systemCaches, 5 − 2 = 3 files and 500 − 150 = 350 bytes, which makes "system" 6 files
    // and 650 bytes. Trash would drop to 1 − 4 files and 10 − 4000 bytes, so both clamp to 0 while
    // the subgroup stays.
    const std::vector<Case> cases{
        {"nothing unfinished", {}, {system, bin, untallied}},
        {"stopped before anything went: as listed",
         {{JunkFileGroup::systemCaches, 0, 0}},
         {system, bin, untallied}},
        {"stopped part way: the tally and the group's totals lose what went",
         {{JunkFileGroup::systemCaches, 2, 150}},
         {junkGroup("system", {Subgroup{"systemCaches", 3, 350}, logs}), bin, untallied}},
        {"more went than was listed: nothing below 0, and the folder stays",
         {{JunkFileGroup::trash, 4, 4000}},
         {system, junkGroup("trash", {Subgroup{"trash", 0, 0}}), untallied}},
        {"a folder no group lists changes nothing", {{JunkFileGroup::xcodeArchives, 1, 1}}, {system, bin, untallied}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(junkGroupsLessRemoved({system, bin, untallied}, c.unfinished), c.expected);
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
    // Removing film leaves "video" with clip alone, at count 1 and 100 bytes, while "document" is
    // untouched.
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

    // The second spelling of film.mkv resolves to the same listed path, so it appears once in
    // listed. /etc/passwd was never listed and lands in unlisted.
    const CheckedSelection films = checkSelection(
        {url("/home/u/Videos/film.mkv"), url("/etc/passwd"), url("/home/u/Videos/./film.mkv")}, largeOld);
    EXPECT_EQ(films.listed, std::vector{url("/home/u/Videos/film.mkv")});
    EXPECT_EQ(films.unlisted, std::vector{url("/etc/passwd")});

    const CheckedSelection copies =
        checkSelection({url("/home/u/Documents/original.pdf"), url("/home/u/Pictures/copy.pdf")}, duplicates);
    EXPECT_EQ(copies.listed, std::vector{url("/home/u/Pictures/copy.pdf")});
    EXPECT_EQ(copies.unlisted, std::vector{url("/home/u/Documents/original.pdf")})
        << "a set's first copy is never listed, so never deleted";

    // Each check is made against one kind of finding only: film.mkv is listed among the
    // large-and-old items but not among the duplicates.
    EXPECT_TRUE(checkSelection({url("/home/u/Videos/film.mkv")}, duplicates).listed.empty())
        << "an item listed in another kind of finding is refused";
}

TEST(CleanupPayloadPruningTest, ADuplicateSetStaysWhileAListedCopyIsLeftBesideItsFirstCopy)
{
    // Sets as the scanner builds them: the first copy is not listed, so
    // `count` is one more than the listed copies.
    const DuplicateFileEntry a{url("/home/u/a/report.pdf"), 10, false};
    const DuplicateFileEntry b{url("/home/u/b/report.pdf"), 10, true};
    const DuplicateFileEntry c{url("/home/u/c/report.pdf"), 10, false};
    const DuplicateFileEntry d{url("/home/u/d/photo.jpg"), 20, false};
    const DuplicateFileEntry e{url("/home/u/e/photo.jpg"), 20, false};
    // Count 4 with three listed 10-byte entries gives 30 bytes, because size covers only listed
    // copies. Removing a and c leaves count 2 and 10 bytes with b. Removing d leaves 2 and 20 with
    // e. Removing both d and e leaves count 1, so that set is dropped.
    const DuplicateGroup fourCopies{"aa11", DuplicateFileCategory::document, 4, 30, {a, b, c}};
    const DuplicateGroup threeCopies{"bb22", DuplicateFileCategory::image, 3, 40, {d, e}};

    struct Case {
        const char* name;
        std::vector<FileUrl> removed;
        std::vector<DuplicateGroup> expected;
    };
    const std::vector<Case> cases{
        {"nothing removed", {}, {fourCopies, threeCopies}},
        {"two of four copies: the set stays with two",
         {a.path, c.path},
         {DuplicateGroup{"aa11", DuplicateFileCategory::document, 2, 10, {b}}, threeCopies}},
        {"one of three copies: the set stays with two",
         {d.path},
         {fourCopies, DuplicateGroup{"bb22", DuplicateFileCategory::image, 2, 20, {e}}}},
        {"every listed copy: only the first is left, the set goes", {d.path, e.path}, {fourCopies}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(duplicateGroupsWithout({fourCopies, threeCopies}, c.removed), c.expected);
    }
}

// The first copy, which only another review (large and old) can delete, goes
// from the set's count too: a set left with one copy holds no duplicate.
TEST(CleanupPayloadPruningTest, AFirstCopyDeletedInAnotherReviewLeavesItsSet)
{
    const DuplicateFileEntry first{url("/home/u/a/song.mp3"), 10, false};
    const DuplicateFileEntry b{url("/home/u/b/song.mp3"), 10, true};
    const DuplicateFileEntry c{url("/home/u/c/song.mp3"), 10, false};
    DuplicateGroup set{"cc33", DuplicateFileCategory::audio, 3, 20, {b, c}};
    // firstCopy is kept apart from the listed copies: it raises count to 3 without adding to the
    // 20 bytes.
    set.firstCopy = first;
    DuplicateGroup withoutFirst{"cc33", DuplicateFileCategory::audio, 2, 20, {b, c}};
    DuplicateGroup withoutC{"cc33", DuplicateFileCategory::audio, 2, 10, {b}};
    withoutC.firstCopy = first;

    struct Case {
        const char* name;
        std::vector<FileUrl> removed;
        std::vector<DuplicateGroup> expected;
    };
    // Removing the first copy drops it and leaves count 2 with size 20. Removing first and b
    // leaves one copy, so the set goes. Removing c leaves count 2 and 10 bytes, with the first
    // copy still recorded.
    const std::vector<Case> cases{
        {"the first copy: two listed copies are left", {first.path}, {withoutFirst}},
        {"the first and a listed copy: one copy is left, the set goes", {first.path, b.path}, {}},
        {"a listed copy: the first stays beside the other", {c.path}, {withoutC}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(duplicateGroupsWithout({set}, c.removed), c.expected);
    }
}
