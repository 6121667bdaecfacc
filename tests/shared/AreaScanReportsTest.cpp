/*
 * Checks how scan results become report models, and how those models go to and from JSON. The
 * helpers build large-and-old and duplicate groups whose byte totals are summed from their files.
 * CleanupScanData::fromGroups then merges those groups with junk groups into reclaimable totals,
 * with each path counted once. Other tests pass raw battery readings to
 * BatteryHealthReport::fromReadings and check number formatting with shortestDecimalText. The last
 * ones round-trip RAMReport and PerformanceScanData through nlohmann::json, checking that optional
 * members are left out when absent and read back as absent when null.
 */
#include "shared/model/BatteryHealthReport.h"
#include "shared/model/CleanupMetricStatus.h"
#include "shared/model/CleanupScanData.h"
#include "shared/model/JsonCoding.h"
#include "shared/model/PerformanceScanData.h"
#include "shared/model/RAMReport.h"

#include <gtest/gtest.h>

#include <limits>

namespace {

using Json = nlohmann::json;
using Group = GroupedCleanupSnapshot::Group;
using DuplicateGroup = GroupedCleanupSnapshot::DuplicateGroup;

// The count is the number of files passed in, and the total starts at zero and is summed from the
// file sizes, so a file of -5 bytes lowers the group total.
Group largeOldGroup(std::vector<FileEntry> files)
{
    Group group{"video", files, static_cast<std::int64_t>(files.size()), 0, std::nullopt};
    for (const auto& file : files)
        group.totalSizeBytes += file.sizeBytes;
    return group;
}

// Unlike largeOldGroup, the count is given by the caller and need not match the number of listed
// files; the total is still the sum of the listed sizes.
DuplicateGroup duplicateGroup(std::int64_t count, std::vector<DuplicateFileEntry> files)
{
    DuplicateGroup group{"hash", DuplicateFileCategory::video, count, 0, files};
    for (const auto& file : files)
        group.totalSizeBytes += file.sizeBytes;
    return group;
}

// The third field, keep, is false unless the caller sets it.
DuplicateFileEntry duplicate(const char* path, std::int64_t size, bool keep = false)
{
    return {FileUrl::fromPath(path), size, keep};
}

TEST(CleanupScanDataTest, NothingFoundIsAllZero)
{
    // With no junk, large-and-old or duplicate groups, every field must equal that of a
    // default-built CleanupScanData.
    EXPECT_EQ(CleanupScanData::fromGroups({}, {}, {}), CleanupScanData{});
}

TEST(CleanupScanDataTest, AFileInBothListsCountsOnceWithItsLargestSize)
{
    // The two spellings are expected to name one file: 900 bytes from the large list and 1000 from
    // the duplicate list give a reclaimable total of 1000, not 1900, and a single item.
    const auto data = CleanupScanData::fromGroups(
        {}, {largeOldGroup({{"/Users/a/../a/x.mov", 900, LargeOldFileType::large}})},
        {duplicateGroup(2, {duplicate("/Users/a/x.mov", 1000)})});
    EXPECT_EQ(data.largeAndOldBytes, 900u);
    EXPECT_EQ(data.duplicateBytes, 1000u);
    EXPECT_EQ(data.reclaimableBytes, 1000u);
    EXPECT_EQ(data.reclaimableItems, 1);
}

TEST(CleanupScanDataTest, RepeatedPathsCountOnceAndEveryListedDuplicateCounts)
{
    // Worked numbers: /h/a is listed at 10 and 30 and counts once at 30; /h/b's -5 counts as 0;
    // /h/c is in two duplicate groups at 7 and counts once; /h/d adds 8. That gives 45 bytes over
    // four paths. The file count stays at the three entries as listed.
    const auto data = CleanupScanData::fromGroups(
        {}, {largeOldGroup({{"/h/a", 10, std::nullopt}, {"/h/a", 30, std::nullopt}, {"/h/b", -5, std::nullopt}})},
        {duplicateGroup(3, {duplicate("/h/c", 7, true), duplicate("/h/d", 8)}),
         duplicateGroup(2, {duplicate("/h/c", 7)})});
    EXPECT_EQ(data.largeAndOldFilesCount, 3);
    EXPECT_EQ(data.duplicateGroups, 5); // a sum of counts, not the number of groups
    EXPECT_EQ(data.reclaimableItems, 4); // a, b, c, d
    EXPECT_EQ(data.reclaimableBytes, 30u + 0u + 7u + 8u);
}

TEST(CleanupScanDataTest, JunkIsAddedAsItIsAndCleanedAmountsAndDiskSpaceAreKept)
{
    // A junk group carries its own count and total, here 4 files and 500 bytes, and fromGroups
    // takes them as given rather than summing files.
    const Group junk{"system", {}, 4, 500, std::vector<Group::Subgroup>{{"systemCaches", 4, 500}}};
    // The expectations read the second, fourth and sixth values as cleaned file counts, which sum
    // to 12, and the first, third and fifth as cleaned bytes, which sum to 9.
    const CleanupScanData::Cleaned cleaned{1, 2, 3, 4, 5, 6};
    // Reclaimable is 500 junk bytes plus 100 large-and-old bytes, so 600, and 4 + 1 = 5 items.
    // Used and total space come from the second and third DiskSpace values.
    const auto data = CleanupScanData::fromGroups({junk}, {largeOldGroup({{"/var/log/x", 100, std::nullopt}})},
                                                  {}, cleaned, DiskSpace{10, 70, 80});
    EXPECT_EQ(data.junkBytes, 500u);
    EXPECT_EQ(data.junkFilesCount, 4);
    EXPECT_EQ(data.reclaimableBytes, 600u);
    EXPECT_EQ(data.reclaimableItems, 5);
    EXPECT_EQ(data.usedBytes, 70u);
    EXPECT_EQ(data.totalBytes, 80u);
    EXPECT_EQ(data.junkFilesCleaned, 2);
    EXPECT_EQ(data.largeAndOldFilesCleaned, 4);
    EXPECT_EQ(data.duplicateCleaned, 6);
    EXPECT_EQ(data.cleanedTotalFiles, 12);
    EXPECT_EQ(data.cleanedBytesTotal, 9u);
}

TEST(CleanupScanDataTest, DamagedTotalsNeitherGoNegativeNorOverflow)
{
    const auto max = std::numeric_limits<std::int64_t>::max();
    // The two groups at the int64 maximum leave the file count at the maximum instead of wrapping.
    // The unsigned byte total, twice the maximum, still fits in uint64.
    const Group huge{"system", {}, max, max, std::nullopt};
    const Group negative{"trash", {}, 1, -100, std::nullopt};
    const auto data = CleanupScanData::fromGroups({huge, huge, negative}, {}, {});
    EXPECT_EQ(data.junkFilesCount, max);
    EXPECT_EQ(data.junkBytes, 2 * static_cast<std::uint64_t>(max)); // the negative total adds nothing
}

// Why a clean stopped is written only when it did: a summary of a clean that
// did its work (and every summary written before) has no such member, and
// reads back without a reason; one that stopped reads back with its reason.
TEST(CleanupScanDataTest, WhyACleanStoppedIsWrittenOnlyWhenItDid)
{
    // A default summary with only a count set has no stop reason, so its JSON omits stoppedBecause
    // and still decodes back equal.
    CleanupScanData finished;
    finished.junkFilesCount = 3;
    EXPECT_FALSE(Json(finished).contains("stoppedBecause"));
    EXPECT_EQ(Json(finished).get<CleanupScanData>(), finished);

    CleanupScanData stopped = finished;
    stopped.stoppedBecause = {"the lock file /home/u/.local/share/Redivodivi/.deletions.lock was held elsewhere for 60 s"};
    const Json written = Json(stopped);
    EXPECT_EQ(written.at("stoppedBecause"), Json(stopped.stoppedBecause));
    EXPECT_EQ(written.get<CleanupScanData>(), stopped);
    EXPECT_FALSE(written.get<CleanupScanData>().finishedItsWork());

    // A member that is present but null decodes as no reason, so the summary reads as having
    // finished its work.
    Json withNull = written;
    withNull["stoppedBecause"] = nullptr;
    EXPECT_TRUE(withNull.get<CleanupScanData>().finishedItsWork());
}

TEST(CleanupMetricStatusTest, FollowsTheCategoryCount)
{
    // The status is initial without scan data, clean when the step's category count is zero, and
    // needsReview otherwise, including for a negative count such as -1.
    CleanupScanData data;
    data.largeAndOldFilesCount = 2;
    EXPECT_EQ(cleanupMetricStatus(std::nullopt, CleanupUiSubStepId::junkFiles), CleanupMetricStatus::initial);
    EXPECT_EQ(cleanupMetricStatus(data, CleanupUiSubStepId::junkFiles), CleanupMetricStatus::clean);
    EXPECT_EQ(cleanupMetricStatus(data, CleanupUiSubStepId::largeAndOldFiles), CleanupMetricStatus::needsReview);
    data.duplicateGroups = -1;
    EXPECT_EQ(cleanupMetricStatus(data, CleanupUiSubStepId::duplicateFiles), CleanupMetricStatus::needsReview);
}

TEST(BatteryHealthReportTest, FiguresFromReadings)
{
    struct Case {
        BatteryReadings readings;
        const char* status;
        std::int64_t health;
        std::int64_t capacity;
        std::int64_t temperature;
    };
    // The expectations fit health = 100 − cycles × 100 / rated cycles and temperature = reading /
    // 10 − 273.15, both truncated. 150 of 1000 cycles gives 85. 333 gives 66.7, printed as
    // 66.69999999999999 % and truncated to 66. A reading of 3062 gives 33 °C.
    const Case cases[] = {
        {{150, 1000, 5100, 5000, 4000, false, 3062}, "85.0%", 85, 100, 33},
        {{333, 1000, 4999, 5000, 4000, true, 2981}, "66.69999999999999%", 66, 99, 24},
        {{1200, 1000, 5000, 5000, 0, false, 2731}, "-20.0%", -20, 100, 0},
        {{0, 1000, 0, 5000, 0, false, 0}, "100.0%", 100, 0, -273},
        // Readings without a usable design figure: nothing to be worn against.
        {{500, 0, 5000, 0, 0, false, 3000}, "100.0%", 100, 100, 26},
        {{500, -3, 5000, -1, 0, false, 3000}, "100.0%", 100, 100, 26},
        {{0, 0, 0, 0, 0, false, 3000}, "100.0%", 100, 100, 26},
    };
    for (const auto& c : cases) {
        const auto report = BatteryHealthReport::fromReadings(c.readings);
        EXPECT_EQ(report.overallStatus, c.status);
        EXPECT_EQ(report.overallHealthPercent, c.health) << c.status;
        EXPECT_EQ(report.capacityPercent, c.capacity) << c.status;
        EXPECT_EQ(report.cycleCount, c.readings.cycleCount);
        EXPECT_EQ(report.temperatureCelsius, c.temperature) << c.status;
    }
}

TEST(BatteryHealthReportTest, ExtremeReadingsStayInRange)
{
    const auto max = std::numeric_limits<std::int64_t>::max();
    const auto min = std::numeric_limits<std::int64_t>::min();
    // The cycle ratio here is far beyond any int64. Health and capacity both come out as the int64
    // minimum rather than wrapping, and the status text still ends in a percent sign.
    const auto report = BatteryHealthReport::fromReadings({max, 1, min, 1, 0, false, max});
    EXPECT_EQ(report.overallHealthPercent, min);
    EXPECT_EQ(report.capacityPercent, min);
    EXPECT_EQ(report.temperatureCelsius, static_cast<std::int64_t>(static_cast<double>(max) / 10 - 273.15));
    EXPECT_EQ(report.overallStatus.back(), '%');
}

TEST(BatteryHealthReportTest, ShortestDecimalText)
{
    // Whole values keep a trailing .0, fractions print all the digits the double needs (0.1 + 0.2
    // shows its error), and 1e20 switches to exponent form.
    EXPECT_EQ(shortestDecimalText(100.0), "100.0");
    EXPECT_EQ(shortestDecimalText(0.1 + 0.2), "0.30000000000000004");
    EXPECT_EQ(shortestDecimalText(-0.5), "-0.5");
    EXPECT_EQ(shortestDecimalText(123456.0), "123456.0");
    EXPECT_EQ(shortestDecimalText(1e20), "1e+20");
}

TEST(RAMReportTest, PurgeFiguresAreLeftOutWhenAbsent)
{
    // An empty report writes exactly ten members and none of the three optional purge members.
    const Json json = RAMReport::empty();
    for (const char* member : {"freed", "lastPurgeDate", "wasSkipped"})
        EXPECT_FALSE(json.contains(member)) << member;
    EXPECT_EQ(json.size(), 10u);

    RAMReport report;
    report.total = 17179869184;
    report.freed = 3221225472;
    // The half second in the date must survive the round trip for the decoded report to compare
    // equal.
    report.lastPurgeDate = Date(787000000.5);
    report.wasSkipped = false;
    const auto back = decodeJson<RAMReport>(Json(report));
    ASSERT_TRUE(back.ok());
    EXPECT_EQ(back.value(), report);

    // Optional members written as null must decode as absent, giving back the empty report.
    auto withNulls = Json(RAMReport::empty());
    withNulls["freed"] = nullptr;
    withNulls["wasSkipped"] = nullptr;
    EXPECT_EQ(decodeJson<RAMReport>(withNulls).value(), RAMReport::empty());
}

TEST(RAMReportTest, RelativePurgeTimeIsInThePastForm)
{
    const Date now(800000000);
    RAMReport report;
    EXPECT_EQ(report.lastPurgeRelativeText(now), std::nullopt);
    // Negative offsets lie in the past and read with "ago", while a positive one reads with "in".
    // Larger spans roll up into larger units: 14 days reads as 2 weeks and 400 days as 1 year.
    const std::pair<double, const char*> cases[] = {
        {-3600, "1 hour ago"},   {-300, "5 minutes ago"}, {-59, "59 seconds ago"}, {-1, "1 second ago"},
        {-86400 * 3, "3 days ago"}, {-86400 * 14, "2 weeks ago"}, {-86400 * 400, "1 year ago"}, {120, "in 2 minutes"},
    };
    for (const auto& [offset, text] : cases) {
        report.lastPurgeDate = now.addingSeconds(offset);
        EXPECT_EQ(report.lastPurgeRelativeText(now), QString::fromUtf8(text));
    }
}

TEST(PerformanceScanDataTest, EmptyDataHasNoBatteryAndReadsBack)
{
    const auto& empty = PerformanceScanData::empty();
    // empty() hands back one shared instance, so both calls give the same address.
    EXPECT_EQ(&empty, &PerformanceScanData::empty());
    EXPECT_EQ(empty.CPUReport.idle, 100.0);
    const Json json = empty;
    EXPECT_FALSE(json.contains("batteryHealth"));
    const auto back = decodeJson<PerformanceScanData>(json);
    ASSERT_TRUE(back.ok());
    // The decoded disk health keeps the marker text that the empty value holds.
    EXPECT_EQ(back.value().diskHealth.SMARTStatus, "SMARTStatus__empty");
    EXPECT_EQ(back.value(), empty);

    auto withBattery = empty;
    withBattery.batteryHealth = BatteryHealthReport::fromReadings({150, 1000, 5100, 5000, 0, false, 3062});
    EXPECT_EQ(decodeJson<PerformanceScanData>(Json(withBattery)).value(), withBattery);

    // ramLoad is required: without it decoding fails instead of falling back to a default.
    auto missingRam = json;
    missingRam.erase("ramLoad");
    EXPECT_FALSE(decodeJson<PerformanceScanData>(missingRam).ok());
}

} // namespace
