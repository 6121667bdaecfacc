/*
 * Checks the action card's pure display rules and then the card view model that sits on the shared
 * cleanup state. The rule tests feed the free functions from CleanupActionCardRules one table row
 * at a time. Each row holds a status, an optional step result and a disk reading, and the test
 * compares the ring fraction, the headline statistic, the picture name, the last-scan line or the
 * value/unit split. The view model tests drive the shared flow through `shared()` and watch the
 * card's properties and change signal. The disk-space test reads the machine's real root volume,
 * so its figures vary by host.
 */
#include "screens/cleanup/CleanupActionCardRules.h"
#include "screens/cleanup/CleanupCardActionViewModel.h"

#include "CleanupScreenFixture.h"
#include "support/fakes/CompletedSteps.h"

#include <QSignalSpy>

#include <sys/statvfs.h>

#include <cmath>
#include <limits>

namespace {

using namespace CleanupActionCardRules;

// Builds scan data with only the two disk figures set, so a completed cleanup result can carry its
// own disk reading while every finding stays at its default.
CleanupScanData disk(std::uint64_t total, std::uint64_t used)
{
    CleanupScanData data;
    data.totalBytes = total;
    data.usedBytes = used;
    return data;
}

// Checks the ring fraction. While scanning or fixing it follows that operation's fraction. A
// finished scan shows an empty ring, a finished fix shows a full one, and every other status shows
// the free share of the disk.
TEST(CleanupActionCardRulesTest, TheRingFollowsTheOperationAndElseTheFreeShare)
{
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const double infinity = std::numeric_limits<double>::infinity();
    // The first figure is the free space and the last is the total, as the idle row without a
    // result shows: 250 / 1000 = 0.25.
    const DiskSpace reading{250, 750, 1000};
    const std::optional<StepResult> none;
    struct Case {
        ActionStatus status;
        std::optional<StepResult> result;
        double scan;
        double fix;
        std::optional<DiskSpace> space;
        double ring;
    };
    // Worked rows: a scan fraction of 1.3 clamps to 1.0, and -0.2, NaN and both infinities draw as
    // 0. The idle row with disk(1000, 100) gives (1000 - 100) / 1000 = 0.9 from the result, ahead
    // of the reading. disk(0, 0) has no total, so the reading's 0.25 is used. Used 5000 over a
    // total of 1000 gives 0 rather than falling back to the reading.
    const std::vector<Case> cases{
        {ActionStatus::scanning, none, 0.4, 0.9, reading, 0.4},
        {ActionStatus::scanning, none, 1.3, 0, reading, 1.0},
        {ActionStatus::scanning, none, -0.2, 0, reading, 0.0},
        {ActionStatus::scanning, none, nan, 0, reading, 0.0},
        {ActionStatus::scanning, none, infinity, 0, reading, 0.0},
        {ActionStatus::scanning, none, -infinity, 0, reading, 0.0},
        {ActionStatus::fixing, none, 0.9, 0.25, reading, 0.25},
        {ActionStatus::fixing, none, 0, nan, reading, 0.0},
        {ActionStatus::fixing, none, 0, infinity, reading, 0.0},
        {ActionStatus::scanCompleted, testsupport::completedCleanup(disk(1000, 100)), 1, 1, reading, 0.0},
        {ActionStatus::fixCompleted, none, 0, 0, std::nullopt, 1.0},
        // At rest: the result's own disk figures first, then the reading.
        {ActionStatus::idle, none, 0.5, 0.5, reading, 0.25},
        {ActionStatus::idle, testsupport::completedCleanup(disk(1000, 100)), 0, 0, reading, 0.9},
        {ActionStatus::scanFailed, testsupport::completedCleanup(disk(0, 0)), 0, 0, reading, 0.25},
        {ActionStatus::fixCanceled, testsupport::completedCleanup(disk(1000, 5000)), 0, 0, reading, 0.0},
        {ActionStatus::idle, none, 0, 0, std::nullopt, 0.0},
        {ActionStatus::idle, none, 0, 0, DiskSpace{0, 0, 0}, 0.0},
    };
    // The status and both fractions go into the failure message so a failing row can be told apart
    // from the others.
    for (const Case& c : cases)
        EXPECT_DOUBLE_EQ(ringProgress(c.status, c.result, c.scan, c.fix, c.space), c.ring)
            << int(c.status) << " scan " << c.scan << " fix " << c.fix;
}

// Sizes are printed in decimal units: 2'500'000 bytes reads "2.5 MB", 734'000 reads "734 KB", and
// 1e9 - 4e8 = 6e8 free reads "600 MB". A finished scan with nothing reclaimable shows the result's
// free space. A finished scan without a result shows "Zero KB" even though a reading exists.
TEST(CleanupActionCardRulesTest, TheHeadlineFigureByStatus)
{
    CleanupScanData found = disk(1'000'000'000, 400'000'000);
    found.reclaimableBytes = 2'500'000;
    found.cleanedBytesTotal = 734'000;
    const DiskSpace reading{300'000'000'000, 200'000'000'000, 500'000'000'000};
    struct Case {
        ActionStatus status;
        std::optional<StepResult> result;
        std::optional<DiskSpace> space;
        Statistic stat;
    };
    using Text = DSColor::Text;
    const std::vector<Case> cases{
        {ActionStatus::scanCompleted, testsupport::completedCleanup(found), reading,
         {QStringLiteral("Average Space to be Reclaimed"), Text::Warning, QStringLiteral("2.5 MB")}},
        {ActionStatus::scanCompleted, testsupport::completedCleanup(disk(1'000'000'000, 400'000'000)), reading,
         {QStringLiteral("All Cleaned Up"), Text::Positive, QStringLiteral("600 MB")}},
        {ActionStatus::scanCompleted, std::nullopt, reading,
         {QStringLiteral("All Cleaned Up"), Text::Positive, QStringLiteral("Zero KB")}},
        {ActionStatus::fixing, testsupport::completedCleanup(found), reading,
         {QStringLiteral("Space to be Reclaim"), Text::Text90, QStringLiteral("2.5 MB")}},
        {ActionStatus::fixCompleted, testsupport::completedCleanup(found), reading,
         {QStringLiteral("Has been Reclaimed"), Text::Positive, QStringLiteral("734 KB")}},
        {ActionStatus::idle, std::nullopt, reading,
         {QStringLiteral("Available Disk Space"), Text::Positive, QStringLiteral("300 GB")}},
        {ActionStatus::idle, testsupport::completedCleanup(found), reading,
         {QStringLiteral("Available Disk Space"), Text::Positive, QStringLiteral("600 MB")}},
        {ActionStatus::scanCanceled, std::nullopt, std::nullopt,
         {QStringLiteral("Available Disk Space"), Text::Positive, QStringLiteral("Zero KB")}},
        {ActionStatus::fixFailed, testsupport::completedCleanup(disk(10, 50)), std::nullopt,
         {QStringLiteral("Available Disk Space"), Text::Positive, QStringLiteral("Zero KB")}},
    };
    // Each row passes the result before the status, which is the reverse of the ring rule's
    // argument order.
    for (const Case& c : cases)
        EXPECT_EQ(cleanupActionStat(c.result, c.status, c.space), c.stat) << int(c.status);
}

// The picture depends only on status and findings. Idle, scanning and a failed fix always show the
// initial picture, and a finished fix shows the healthy one. A finished scan or a fix in progress
// shows the warning picture only when some bytes are reclaimable. A finding with counts but no
// bytes, such as duplicate groups, keeps the initial picture. Nothing found, or no result, shows
// healthy after a scan.
TEST(CleanupActionCardRulesTest, ThePictureByStatusAndFindings)
{
    CleanupScanData reclaimable;
    reclaimable.reclaimableBytes = 10;
    CleanupScanData countedOnly;
    countedOnly.duplicateGroups = 2;
    const CleanupScanData nothing;
    struct Case {
        ActionStatus status;
        std::optional<StepResult> result;
        QString image;
    };
    const QString initial = QStringLiteral("cleanup_action_card_initial");
    const QString healthy = QStringLiteral("cleanup_action_card_healthy");
    const QString warning = QStringLiteral("cleanup_action_card_warning");
    const std::vector<Case> cases{
        {ActionStatus::idle, testsupport::completedCleanup(reclaimable), initial},
        {ActionStatus::scanning, std::nullopt, initial},
        {ActionStatus::fixFailed, testsupport::completedCleanup(reclaimable), initial},
        {ActionStatus::fixCompleted, testsupport::completedCleanup(reclaimable), healthy},
        {ActionStatus::scanCompleted, testsupport::completedCleanup(reclaimable), warning},
        {ActionStatus::scanCompleted, testsupport::completedCleanup(countedOnly), initial},
        {ActionStatus::scanCompleted, testsupport::completedCleanup(nothing), healthy},
        {ActionStatus::scanCompleted, std::nullopt, healthy},
        {ActionStatus::fixing, testsupport::completedCleanup(reclaimable), warning},
        {ActionStatus::fixing, testsupport::completedCleanup(countedOnly), initial},
    };
    for (const Case& c : cases)
        EXPECT_EQ(cleanupActionImageName(c.result, c.status), c.image) << int(c.status);
}

// Only the idle status with a known date yields a line. The expected text is the UTC calendar day
// in the default locale's short format.
TEST(CleanupActionCardRulesTest, TheLastScanLineShowsOnlyWhileIdle)
{
    const Date date = Date::fromQDateTime(QDateTime(QDate(2026, 3, 14), QTime(23, 0), Qt::UTC));
    EXPECT_EQ(lastScanText(ActionStatus::idle, date),
              QStringLiteral("Last Scan date ") + QLocale().toString(QDate(2026, 3, 14), QLocale::ShortFormat));
    EXPECT_EQ(lastScanText(ActionStatus::idle, std::nullopt), std::nullopt);
    EXPECT_EQ(lastScanText(ActionStatus::scanning, date), std::nullopt);
    EXPECT_EQ(lastScanText(ActionStatus::fixCompleted, date), std::nullopt);
}

// Only the first space that has text after it splits the string, and leading spaces are dropped.
// "1 2 3" keeps "2 3" as the unit. "5 " and " " have nothing after the space, so the whole string
// stays as the value with an empty unit.
TEST(CleanupActionCardRulesTest, SplitValueAndUnitSplitsOnceAtASpace)
{
    struct Case {
        QString value;
        ValueAndUnit parts;
    };
    const std::vector<Case> cases{
        {QStringLiteral("12.3 GB"), {QStringLiteral("12.3"), QStringLiteral("GB")}},
        {QStringLiteral("Zero KB"), {QStringLiteral("Zero"), QStringLiteral("KB")}},
        {QStringLiteral("Searching…"), {QStringLiteral("Searching…"), QString()}},
        {QStringLiteral("  7 MB"), {QStringLiteral("7"), QStringLiteral("MB")}},
        {QStringLiteral("1 2 3"), {QStringLiteral("1"), QStringLiteral("2 3")}},
        {QStringLiteral("5 "), {QStringLiteral("5 "), QString()}},
        {QString(), {QString(), QString()}},
        {QStringLiteral(" "), {QStringLiteral(" "), QString()}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(splitValueAndUnit(c.value), c.parts) << c.value.toStdString();
}

class CleanupCardActionViewModelTest : public CleanupScreenTest {};

// Before any load the card shows an empty ring, "Zero KB" and the initial picture. Once loaded,
// the total must match the root volume's block count times fragment size within 0.1 %.
TEST_F(CleanupCardActionViewModelTest, StartsEmptyThenShowsTheRealFreeSpaceOfTheHomeVolume)
{
    CleanupCardActionViewModel card(&shared());
    EXPECT_EQ(card.ringProgress(), 0.0);
    EXPECT_EQ(card.statText().description, QStringLiteral("Available Disk Space"));
    EXPECT_EQ(card.statText().value, QStringLiteral("Zero KB"));
    EXPECT_EQ(card.imageName(), QStringLiteral("cleanup_action_card_initial"));

    testsupport::runTask(card.loadDiskSpaceIfNeeded());
    ASSERT_TRUE(card.diskSpaceInfo().has_value());
    struct statvfs volume {};
    ASSERT_EQ(::statvfs("/", &volume), 0);
    // The product is taken in double so that two large unsigned counts cannot wrap.
    const double total = double(volume.f_blocks) * double(volume.f_frsize);
    EXPECT_NEAR(double(card.diskSpaceInfo()->total), total, total * 0.001);
    EXPECT_GT(card.ringProgress(), 0.0);
    EXPECT_LE(card.ringProgress(), 1.0);
    EXPECT_NE(card.statText().value, QStringLiteral("Zero KB"));
}

TEST_F(CleanupCardActionViewModelTest, TwoEqualRingValuesNotifyOnce)
{
    CleanupCardActionViewModel card(&shared());
    QSignalSpy ring(&card, &CleanupCardActionViewModel::ringProgressChanged);
    testsupport::runTask(shared().startScan());
    shared().updateOverallProgress(0.5);
    shared().updateOverallProgress(0.5);
    EXPECT_EQ(ring.count(), 1);
    EXPECT_EQ(card.ringProgress(), 0.5);
    shared().updateOverallProgress(std::nan(""));
    EXPECT_EQ(card.ringProgress(), 0.0) << "a value that is not a number draws as an empty ring";
    shared().updateOverallProgress(-3);
    EXPECT_EQ(ring.count(), 2) << "0 and 0 again are one value";
    shared().scanEngine().cancelScan();
}

// Right after a full scan the card shows results, so the line is empty while the date loads in the
// background. The 500 ms of event processing gives the history file time to be written before it
// is checked and reread.
TEST_F(CleanupCardActionViewModelTest, TheLastScanLineReturnsWithAFreshDateWhenTheFlowIsIdleAgain)
{
    scanToEnd();
    CleanupCardActionViewModel card(&shared());
    EXPECT_TRUE(card.lastScanLine().isEmpty()) << "not while results are shown";
    ASSERT_TRUE(testsupport::waitUntil([&] { return card.lastScanDateValue().has_value(); }));
    const std::optional<Date> scanned = card.lastScanDateValue();
    shared().resetScanState();
    // The reset keeps the shared history: the idle card still tells when the last scan was.
    testsupport::processEventsFor(std::chrono::milliseconds(500));
    ASSERT_TRUE(QFile::exists(historyFile()));
    testsupport::runTask(card.reloadLastScanDate());
    EXPECT_EQ(card.lastScanDateValue(), scanned);
    EXPECT_FALSE(card.lastScanLine().isEmpty());
}

} // namespace
