/*
 * Pins the JSON form of the cleanup fix payload, its groups and entries, and the deletion
 * selection, then reads each form back. samplePayload builds a value to match samplePayloadJson
 * member for member, and tests change it to cover optional members. Absent optionals are left out
 * when written and read back from null. Every other member is required, and enum raw values must
 * match exactly. Equality compares fields in list order. FixPayloadDraft wraps one area's payload
 * and reports which area it holds.
 */
#include "shared/model/CleanupDeletionSelection.h"
#include "shared/model/CleanupFixPayload.h"
#include "shared/model/FixPayloadDraft.h"
#include "shared/model/JsonCoding.h"

#include <gtest/gtest.h>

namespace {

using Json = nlohmann::json;
using Group = GroupedCleanupSnapshot::Group;
using DuplicateGroup = GroupedCleanupSnapshot::DuplicateGroup;

// Covers a junk group with subgroups, including an empty one, and a large-and-old group without
// subgroups whose files have and lack a type. It also has a duplicate group whose path contains a
// space, to exercise URL escaping.
CleanupFixPayload samplePayload()
{
    const Group junk{"development",
                     {},
                     3,
                     300,
                     std::vector<Group::Subgroup>{{"xcodeArchives", 3, 300}, {"xcodeDerivedData", 0, 0}}};
    const Group large{"document", {{"/home/a/report.pdf", 2000000000, LargeOldFileType::large},
                                   {"/home/a/old.txt", 10, std::nullopt}}, 2, 2000000010, std::nullopt};
    const DuplicateGroup duplicates{"9f86d081884c7d65", DuplicateFileCategory::image, 2, 512,
                                    {{FileUrl::fromPath("/home/a/My Photo.jpg"), 512, true}}};
    return CleanupFixPayload{{junk}, {large}, {duplicates}};
}

// old.txt has no "type" member and the largeOld group has no "subgroups", because absent optionals
// are not written. The duplicate path is written as a file URL with the space escaped as %20.
constexpr const char* samplePayloadJson = R"({
  "junk": [{"id": "development", "files": [], "count": 3, "totalSizeBytes": 300,
            "subgroups": [{"id": "xcodeArchives", "count": 3, "totalSizeBytes": 300},
                          {"id": "xcodeDerivedData", "count": 0, "totalSizeBytes": 0}]}],
  "largeOld": [{"id": "document", "count": 2, "totalSizeBytes": 2000000010,
                "files": [{"path": "/home/a/report.pdf", "sizeBytes": 2000000000, "type": "large"},
                          {"path": "/home/a/old.txt", "sizeBytes": 10}]}],
  "duplicates": [{"id": "9f86d081884c7d65", "category": "image", "count": 2, "totalSizeBytes": 512,
                  "files": [{"path": "file:///home/a/My%20Photo.jpg", "sizeBytes": 512, "keep": true}]}]
})";

TEST(CleanupPayloadsTest, PayloadWritesThePinnedFormAndReadsItBack)
{
    const auto payload = samplePayload();
    // Both sides are compared as parsed JSON, so member order and whitespace in the literal do not
    // matter.
    EXPECT_EQ(Json(payload), Json::parse(samplePayloadJson));
    const auto back = decodeJsonText<CleanupFixPayload>(samplePayloadJson);
    // ASSERT stops the test here, so value() is never read from a failed result.
    ASSERT_TRUE(back.ok()) << back.error().what();
    EXPECT_EQ(back.value(), payload);
    EXPECT_FALSE(payload.isEmpty());
    EXPECT_TRUE(CleanupFixPayload{}.isEmpty());
}

TEST(CleanupPayloadsTest, AbsentOptionalsAreLeftOutAndNullReadsAsAbsent)
{
    // A null type reads the same as a missing one, so decoding gives back untyped.
    const FileEntry untyped{"/x", 1, std::nullopt};
    EXPECT_FALSE(Json(untyped).contains("type"));
    EXPECT_EQ(decodeJsonText<FileEntry>(R"({"path": "/x", "sizeBytes": 1, "type": null})").value(), untyped);
    EXPECT_FALSE(Json(samplePayload().largeOld.front()).contains("subgroups"));
    const auto group = decodeJsonText<Group>(
        R"({"id": "video", "files": [], "count": 0, "totalSizeBytes": 0, "subgroups": null})");
    ASSERT_TRUE(group.ok());
    EXPECT_EQ(group.value().subgroups, std::nullopt);
    // An empty subgroup list is not the same as none.
    EXPECT_NE(group.value(), (Group{"video", {}, 0, 0, std::vector<Group::Subgroup>{}}));
}

TEST(CleanupPayloadsTest, EveryOtherMemberIsRequired)
{
    // Each text breaks exactly one rule. They are: missing count, an unknown type raw value, a
    // path that is not a string, null files and a null entry in files.
    const char* const broken[] = {
        R"({"id": "video", "files": [], "totalSizeBytes": 0})",
        R"({"id": "video", "files": [{"path": "/x", "sizeBytes": 1, "type": "huge"}], "count": 1, "totalSizeBytes": 1})",
        R"({"id": "video", "files": [{"path": 5, "sizeBytes": 1}], "count": 1, "totalSizeBytes": 1})",
        R"({"id": "video", "files": null, "count": 0, "totalSizeBytes": 0})",
        R"({"id": "video", "files": [null], "count": 0, "totalSizeBytes": 0})",
    };
    for (const char* text : broken)
        EXPECT_FALSE(decodeJsonText<Group>(text).ok()) << text;

    // The category raw value is case-sensitive, so "Image" is rejected.
    EXPECT_FALSE(decodeJsonText<DuplicateGroup>(
                     R"({"id": "h", "category": "Image", "count": 2, "totalSizeBytes": 1, "files": []})")
                     .ok());
    // A duplicate entry path must be a file URL; a plain path fails.
    EXPECT_FALSE(decodeJsonText<DuplicateFileEntry>(R"({"path": "/not/a/url", "sizeBytes": 1, "keep": false})")
                     .ok());
    // keep is required; leaving it out fails.
    EXPECT_FALSE(decodeJsonText<DuplicateFileEntry>(R"({"path": "file:///x", "sizeBytes": 1})").ok());
}

TEST(CleanupPayloadsTest, EqualityIsFieldByFieldInListOrder)
{
    auto a = samplePayload();
    a.junk.push_back({"trash", {}, 0, 0, std::vector<Group::Subgroup>{{"trash", 0, 0}}});
    auto b = a;
    EXPECT_EQ(a, b);
    // Equality follows list order, so swapping two otherwise equal groups makes the payloads
    // differ.
    std::swap(b.junk[0], b.junk[1]);
    EXPECT_NE(a, b);
    auto c = a;
    // A single keep flag is enough to make two payloads unequal.
    c.duplicates[0].files[0].keep = false;
    EXPECT_NE(a, c);
}

TEST(CleanupPayloadsTest, SelectionCodesFoldersAndUrls)
{
    // Junk groups are written by raw value and URLs with percent escaping; an empty duplicate list
    // is still written as [].
    const CleanupDeletionSelection selection{
        {JunkFileGroup::trash, JunkFileGroup::userLogs}, {FileUrl::fromPath("/home/a/a b.mov")}, {}};
    EXPECT_EQ(Json(selection), Json::parse(R"({"junkGroupsIds": ["trash", "userLogs"],
        "largeOldURLs": ["file:///home/a/a%20b.mov"], "duplicateURLs": []})"));
    EXPECT_EQ(decodeJson<CleanupDeletionSelection>(Json(selection)).value(), selection);
    // A group id in the wrong case makes the whole selection fail.
    EXPECT_FALSE(decodeJsonText<CleanupDeletionSelection>(
                     R"({"junkGroupsIds": ["Trash"], "largeOldURLs": [], "duplicateURLs": []})")
                     .ok());
}

// What a scan measured of each file, a duplicate set's first copy and the
// sets the user chose to lose whole: written when present, read back, and
// absent from payloads stored before them (the pinned form above).
TEST(CleanupPayloadsTest, IdentitiesFirstCopiesAndSetsLosingEveryCopyRoundTrip)
{
    CleanupFixPayload payload = samplePayload();
    // The fields are device, inode, size and modified time in nanoseconds.
    // 1'700'000'000'123'456'789 still fits in a signed 64-bit integer, whose limit is about
    // 9.22e18, and comes back exactly.
    const FileIdentity identity{2049, 1234567, 512, 1'700'000'000'123'456'789};
    payload.largeOld.front().files.front().identity = identity;
    payload.duplicates.front().files.front().identity = identity;
    payload.duplicates.front().firstCopy = DuplicateFileEntry{FileUrl::fromPath("/home/a/first.jpg"), 512, false, identity};
    const Json json = payload;
    EXPECT_EQ(json["largeOld"][0]["files"][0]["identity"],
              Json::parse(R"({"device": 2049, "inode": 1234567, "sizeBytes": 512,
                              "modifiedNanoseconds": 1700000000123456789})"));
    EXPECT_EQ(json["duplicates"][0]["firstCopy"]["path"], "file:///home/a/first.jpg");
    EXPECT_EQ(decodeJson<CleanupFixPayload>(json).value(), payload);

    CleanupDeletionSelection selection;
    selection.duplicateURLs = {FileUrl::fromPath("/home/a/x.jpg")};
    // A losing set is named by its duplicate group id, as in the sample's group.
    selection.duplicateSetsLosingEveryCopy = {"9f86d081884c7d65"};
    EXPECT_EQ(Json(selection)["duplicateSetsLosingEveryCopy"], Json::parse(R"(["9f86d081884c7d65"])"));
    EXPECT_EQ(decodeJson<CleanupDeletionSelection>(Json(selection)).value(), selection);
}

// The change time is written with the rest of an identity; a record coded
// before it was kept still reads, with none, and so can match no file.
TEST(CleanupPayloadsTest, AnIdentityCarriesItsChangeTimeAndReadsWithoutIt)
{
    // The fifth value is the change time in nanoseconds, written as changedNanoseconds.
    const FileIdentity identity{2049, 1234567, 512, 1'700'000'000'123'456'789, 1'700'000'001'000'000'000};
    const Json json = identity;
    EXPECT_EQ(json["changedNanoseconds"], 1'700'000'001'000'000'000);
    EXPECT_EQ(decodeJson<FileIdentity>(json).value(), identity);

    const auto older = decodeJson<FileIdentity>(Json::parse(
        R"({"device": 2049, "inode": 1234567, "sizeBytes": 512, "modifiedNanoseconds": 1700000000123456789})"));
    ASSERT_TRUE(older.ok());
    // Without the change time an identity is not complete.
    EXPECT_FALSE(older.value().isComplete());
    EXPECT_TRUE(identity.isComplete());
}

TEST(CleanupPayloadsTest, SnapshotCodesItsFourLists)
{
    // Only old is filled; the empty junk, large and duplicates lists must still be written as
    // members.
    GroupedCleanupSnapshot snapshot;
    snapshot.old.push_back(samplePayload().largeOld.front());
    const Json json = snapshot;
    for (const char* member : {"junk", "large", "old", "duplicates"})
        EXPECT_TRUE(json.contains(member)) << member;
    EXPECT_EQ(decodeJson<GroupedCleanupSnapshot>(json).value(), snapshot);
}

TEST(CleanupPayloadsTest, DraftKnowsItsArea)
{
    // Each area accessor returns a pointer, which is null when the draft holds another area's
    // payload.
    const FixPayloadDraft cleanup(samplePayload());
    EXPECT_EQ(cleanup.step(), DashboardMainStep::cleanup);
    ASSERT_NE(cleanup.cleanup(), nullptr);
    EXPECT_EQ(cleanup.security(), nullptr);
    EXPECT_EQ(FixPayloadDraft(PerformanceFixPayload{}).step(), DashboardMainStep::performance);
    EXPECT_EQ(FixPayloadDraft(SecurityFixPayload{}).step(), DashboardMainStep::security);
}

} // namespace
