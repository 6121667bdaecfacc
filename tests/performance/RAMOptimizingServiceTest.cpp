/*
 * Tests the memory-purge service: its kernel memory figures, a purge that writes in chunks,
 * reports progress and keeps its result for a set lifetime, and the limit and swap checks that
 * stop a purge early or keep it from starting. Each service test builds the service over fake host
 * and process readers and a clock that the fixture owns, so a test moves time by assigning to the
 * fixture's now. A progress subscription records each percentage and, at 100, grows the fake's
 * free memory, and that growth is the amount the tests expect back as reclaimed. Parameterized
 * suites check the limit and swap-stop arithmetic on their own. The option tests check that a
 * bound read from a settings file can only lower the default, and that a file that cannot be read
 * gives a bound of zero.
 */
#include "support/fakes/MonitorFakes.h"

#include "performance/MemoryPurgeLimits.h"
#include "performance/RAMOptimizingService.h"
#include "support/HostileContents.h"
#include "support/QtTestLoop.h"

#include "shared/logging/LogCapture.h"
#include "shared/storage/UserDefaults.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace std::chrono_literals;

namespace {

// Shares one fake host, one process table, a clock value and a progress log among the helpers and
// each test.
class RAMOptimizingServiceTest : public testing::Test {
protected:
    // The clock lambda reads the fixture's now on every call, so a later assignment to now changes
    // the time the service sees without rebuilding it. The default 25 MiB bound is what the chunk
    // arithmetic in the purge test depends on.
    std::unique_ptr<RAMOptimizingService> makeService(uint64_t upperBound = 25 * kMiB,
                                                      std::chrono::milliseconds lifetime = 1h)
    {
        RAMOptimizingService::Options options;
        options.limits.upperBound = upperBound;
        options.resultLifetime = lifetime;
        options.now = [this] { return now; };
        return std::make_unique<RAMOptimizingService>(
            RAMOptimizingService::Readers{host, processes, std::make_shared<FakeAccounts>()}, options);
    }

    // Free memory grows by `growth` once the block is fully written, as it
    // would when the kernel gave back caches.
    Subscription growFreeMemoryAtTheEnd(RAMOptimizingService& service, int64_t growth)
    {
        // Only values published after subscribing are recorded, so progress holds this purge's
        // steps alone. Growing free memory only at 100 makes the reclaimed figure equal growth
        // once the whole block has been written.
        return service.allocationProgressPublisher().subscribe(
            [this, growth](int percent) {
                progress.push_back(percent);
                if (percent == 100)
                    host->changeMemory([growth](auto& memory) { memory.free += growth; });
            },
            PublishedStart::WithLaterValuesOnly);
    }

    // Both fakes are shared with the service, so changes a test makes after makeService reach the
    // service's next reading.
    std::shared_ptr<FakeHostStatistics> host = std::make_shared<FakeHostStatistics>();
    std::shared_ptr<FakeProcessTable> processes = std::make_shared<FakeProcessTable>();
    // A fixed start time, so expected dates and the one-hour cooldown can be computed exactly.
    Date now = Date::fromUnixSeconds(1'800'000'000);
    // Every percentage the growth subscription has seen, in order.
    std::vector<int> progress;
};

TEST_F(RAMOptimizingServiceTest, MemoryFiguresFromTheKernel)
{
    host->setMemory(sixteenGigabytes());
    const auto usage = makeService()->getMemoryUsage();
    ASSERT_TRUE(usage);
    EXPECT_EQ(usage->free, 2 * kGiB);
    EXPECT_EQ(usage->active, 6 * kGiB);
    EXPECT_EQ(usage->inactive, 4 * kGiB);
    EXPECT_EQ(usage->compressed, 1 * kGiB);
    // Of 16 GiB, free 2 + active 6 + inactive 4 + compressed 1 make 13, which leaves 3 GiB wired.
    EXPECT_EQ(usage->wired, 3 * kGiB) << "what the kernel keeps outside the lists";
    EXPECT_EQ(usage->total, 16 * kGiB);
    // Used is total minus free: 16 − 2 = 14 GiB.
    EXPECT_EQ(usage->used, 14 * kGiB);
    EXPECT_EQ(usage->swapUsed, 1 * kGiB);
    // 6 GiB active over 16 GiB total gives 0.375.
    EXPECT_DOUBLE_EQ(usage->pressure, 6.0 / 16.0) << "active over total, not used over total";

    // With no kernel reading there is no usage at all, not a zeroed one.
    host->setMemory(std::nullopt);
    EXPECT_FALSE(makeService()->getMemoryUsage());
}

TEST_F(RAMOptimizingServiceTest, APurgeWritesInChunksAndRemembersItsResult)
{
    host->setMemory(sixteenGigabytes());
    auto service = makeService();
    auto subscription = growFreeMemoryAtTheEnd(*service, 512 * kMiB);
    std::vector<bool> allocating;
    auto allocatingSubscription = service->isAllocatingPurgeableMemoryPublisher().subscribe(
        [&](bool value) { allocating.push_back(value); }, PublishedStart::WithLaterValuesOnly);
    ASSERT_TRUE(service->canPurge());

    const uint64_t reclaimed = testsupport::runTask(service->purgeMemory(RAMOptimizingService::kManualPurgeBytes));

    // 3 GiB asked, 25 MiB allowed: chunks of 10, 10 and 5 MiB.
    EXPECT_EQ(progress, (std::vector<int>{40, 80, 100, 0}));
    // The allocating flag rises once for the whole purge and falls once at its end, not once for
    // each chunk.
    EXPECT_EQ(allocating, (std::vector<bool>{true, false}));
    // The reclaimed amount is the growth in free memory the subscription applied at 100 percent.
    EXPECT_EQ(reclaimed, 512 * kMiB);
    EXPECT_EQ(service->reclaimedMemory(), 512 * kMiB);
    EXPECT_EQ(service->lastPurgeDate(), now);
    EXPECT_FALSE(service->isAllocatingPurgeableMemory());

    // The result blocks a new purge until the one-hour lifetime has fully passed: 3599 s later it
    // is still refused, and at 3600 s it is allowed.
    EXPECT_FALSE(service->canPurge());
    now = now.addingSeconds(3599);
    EXPECT_FALSE(service->canPurge());
    now = now.addingSeconds(1);
    EXPECT_TRUE(service->canPurge());
}

// A 20 ms lifetime, short enough for the test to wait out in real time.
TEST_F(RAMOptimizingServiceTest, TheResultIsClearedAfterItsLifetime)
{
    host->setMemory(sixteenGigabytes());
    auto service = makeService(25 * kMiB, 20ms);
    auto subscription = growFreeMemoryAtTheEnd(*service, 1 * kMiB);
    testsupport::runTask(service->purgeMemory(RAMOptimizingService::kManualPurgeBytes));
    ASSERT_TRUE(service->reclaimedMemory());
    // The fixture's clock never moves here, so the result is cleared by real elapsed time on the
    // event loop, not by the injected clock.
    ASSERT_TRUE(testsupport::waitUntil([&] { return !service->reclaimedMemory() && !service->lastPurgeDate(); }));
    EXPECT_TRUE(service->canPurge());
}

TEST_F(RAMOptimizingServiceTest, ASecondRequestWhileOneRunsIsRefused)
{
    host->setMemory(sixteenGigabytes());
    auto service = makeService();
    auto subscription = growFreeMemoryAtTheEnd(*service, 1 * kMiB);
    // The task is only held, not run; the service already reports itself busy right after the
    // call.
    auto first = service->purgeMemory(RAMOptimizingService::kManualPurgeBytes);
    ASSERT_TRUE(service->isAllocatingPurgeableMemory());
    EXPECT_FALSE(service->canPurge());
    // A second purge started while the first is in flight finishes at once with 0 bytes and does
    // not disturb the first.
    EXPECT_EQ(testsupport::runTask(service->purgeMemory(RAMOptimizingService::kManualPurgeBytes)), 0u);
    EXPECT_EQ(testsupport::runTask(std::move(first)), 1 * kMiB);
}

TEST_F(RAMOptimizingServiceTest, NoRoomOrNoGrowthChangesNothing)
{
    auto tight = sixteenGigabytes();
    // Setting available exactly to the reserve leaves 0 bytes that may be written.
    tight.available = MemoryPurgeLimits::reserve(tight);
    host->setMemory(tight);
    auto service = makeService();
    // A negative growth makes free memory shrink once a purge has been fully written.
    auto subscription = growFreeMemoryAtTheEnd(*service, -static_cast<int64_t>(1 * kMiB));
    EXPECT_EQ(testsupport::runTask(service->purgeMemory(RAMOptimizingService::kManualPurgeBytes)), 0u);
    // With nothing allowed, no chunk is written, so the subscription never fires and free memory
    // stays as it was.
    EXPECT_TRUE(progress.empty()) << "nothing may be touched when only the reserve is available";

    // With room restored this purge does write, but free memory ends 1 MiB lower; a shrink counts
    // as 0 reclaimed and leaves no result, no date and no cooldown behind.
    host->setMemory(sixteenGigabytes());
    EXPECT_EQ(testsupport::runTask(service->purgeMemory(RAMOptimizingService::kManualPurgeBytes)), 0u)
        << "free memory shrank";
    EXPECT_FALSE(service->reclaimedMemory());
    EXPECT_FALSE(service->lastPurgeDate());
    EXPECT_EQ(service->allocationProgress(), 0);
    EXPECT_TRUE(service->canPurge());
}

// One row of the limit table: the bytes asked for, the configured bound, the machine's total and
// available memory, and the allowed bytes expected.
struct LimitCase {
    const char* name;
    uint64_t requested;
    uint64_t upperBound;
    uint64_t total;
    uint64_t available;
    uint64_t expected;
};

class MemoryPurgeLimitsTest : public testing::TestWithParam<LimitCase> {};

// The cases fit the rule min(requested, upper bound, available − reserve), where the reserve is
// the larger of 10 % of total and 512 MiB, floored at zero.
TEST_P(MemoryPurgeLimitsTest, KeepsTenPercentAndHalfAGibibyteAvailable)
{
    platform::MemoryStatistics memory;
    memory.total = GetParam().total;
    memory.available = GetParam().available;
    const MemoryPurgeLimits limits{GetParam().upperBound};
    EXPECT_EQ(limits.allowedBytes(GetParam().requested, memory), GetParam().expected);
}

// For example, roomBelowRequest gives 4 GiB available − 1.6 GiB reserve, below both the 16 GiB
// asked for and the bound; belowTheReserve has 1 GiB against a 1.6 GiB reserve and so gives 0.
INSTANTIATE_TEST_SUITE_P(
    Cases, MemoryPurgeLimitsTest,
    testing::Values(
        // 16 GiB: 10 % (1.6 GiB) is more than 512 MiB.
        LimitCase{"plentyOfRoom", 3 * kGiB, 16 * kGiB, 16 * kGiB, 12 * kGiB, 3 * kGiB},
        LimitCase{"roomBelowRequest", 16 * kGiB, 16 * kGiB, 16 * kGiB, 4 * kGiB, 4 * kGiB - 16 * kGiB / 100 * 10},
        // 2 GiB: 10 % is 204.8 MiB, so 512 MiB stays.
        LimitCase{"smallMachine", 3 * kGiB, 16 * kGiB, 2 * kGiB, 1 * kGiB, 512 * kMiB},
        LimitCase{"upperBoundWins", 3 * kGiB, 4 * kMiB, 16 * kGiB, 12 * kGiB, 4 * kMiB},
        LimitCase{"neverMoreThanAsked", 1 * kMiB, 16 * kGiB, 16 * kGiB, 12 * kGiB, 1 * kMiB},
        LimitCase{"belowTheReserve", 3 * kGiB, 16 * kGiB, 16 * kGiB, 1 * kGiB, 0}),
    [](const auto& info) { return std::string(info.param.name); });

// An absent setting gives the 16 GiB default, a smaller value replaces it, and a larger one is
// clamped back to the default.
TEST(RAMOptimizingServiceOptionsTest, TheSettingCanOnlyLowerTheBound)
{
    // A fresh temporary folder, so the settings file starts out absent.
    QTemporaryDir folder;
    UserDefaults settings(folder.filePath(QStringLiteral("settings.ini")));
    EXPECT_EQ(RAMOptimizingService::Options::fromSettings(settings).limits.upperBound, 16 * kGiB);
    settings.setValue(QStringLiteral("MaximumMemoryPurgeBytes"), QVariant::fromValue<qulonglong>(4 * kMiB));
    EXPECT_EQ(RAMOptimizingService::Options::fromSettings(settings).limits.upperBound, 4 * kMiB);
    settings.setValue(QStringLiteral("MaximumMemoryPurgeBytes"), QVariant::fromValue<qulonglong>(64 * kGiB));
    EXPECT_EQ(RAMOptimizingService::Options::fromSettings(settings).limits.upperBound, 16 * kGiB);
}

// The user may have lowered the bound; when the settings cannot be read, the
// default would take far more than they allowed, so nothing is purged.
TEST(RAMOptimizingServiceOptionsTest, SettingsThatCannotBeReadPurgeNothing)
{
    QTemporaryDir folder;
    UserDefaults settings(folder.filePath(QStringLiteral("settings.ini")));
    // A directory made at the settings file's path makes the file impossible to read.
    ASSERT_TRUE(QDir().mkdir(settings.filePath()));
    LogCapture capture;
    // A bound of 0 means no purge may write anything.
    EXPECT_EQ(RAMOptimizingService::Options::fromSettings(settings).limits.upperBound, 0u);
    EXPECT_TRUE(capture.contains(QStringLiteral("The setting MaximumMemoryPurgeBytes cannot be read; memory is not purged.")));
}

// A bound that is there but cannot be read as a whole number of bytes may be
// meant far below the default, as an unreadable settings file may: nothing is
// purged. Each value as a user may have written it into the file.
TEST(RAMOptimizingServiceOptionsTest, AnUnreadableBoundIsLoggedAndPurgesNothing)
{
    // The raw bytes written after the equals sign, and the text the log line is expected to show
    // as the value.
    struct Case {
        QByteArray line;
        QString shown;
    } const cases[] = {
        {"lots", QStringLiteral("lots")},
        {"-5", QStringLiteral("-5")},
        {"4 MiB", QStringLiteral("4 MiB")},
        {"4MiB", QStringLiteral("4MiB")},
        {"4,194,304", QStringLiteral("4,194,304")},
        // The stray quote takes the lines after it into the value.
        {"4194304\"", QStringLiteral("4194304")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.line.toStdString());
        QTemporaryDir folder;
        QFile file(folder.filePath(QStringLiteral("settings.ini")));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        // A line follows the bound so the stray-quote case has something after it to swallow.
        file.write("[General]\nMaximumMemoryPurgeBytes=" + c.line + "\nTheme=dark\n");
        file.close();
        UserDefaults settings(file.fileName());
        LogCapture capture;
        EXPECT_EQ(RAMOptimizingService::Options::fromSettings(settings).limits.upperBound, 0u);
        // The filter matches the message prefix followed by the shown value, and exactly one such
        // line must be logged for each case.
        const QStringList lines
            = capture.messages().filter(QStringLiteral("The setting MaximumMemoryPurgeBytes is not a whole number of bytes (\"")
                                        + c.shown);
        ASSERT_EQ(lines.size(), 1) << capture.messages().join(u'\n').toStdString();
        // The logged value may run on past the shown text, as in the quote case, but the message
        // must close with this suffix.
        EXPECT_TRUE(lines[0].endsWith(QStringLiteral("\"); memory is not purged."))) << lines[0].toStdString();
    }
}

// Whatever the settings file holds, the bound read from it is never above the
// user's: the user's own, none at all when the file cannot be read, or the
// default only when no bound is there or a line says why; and a write of
// another setting keeps the bound as it was.
TEST(RAMOptimizingServiceOptionsTest, AnySettingsFileGivesNoBoundAboveTheUsersAndAWriteKeepsIt)
{
    // The sample's own bound, 1048576, is exactly 1 MiB, below the default.
    const std::string sample = "[General]\nuserTheme=dark\nMaximumMemoryPurgeBytes=1048576\n";
    // Damaged variants of the sample from the test-support helper, given one byte more than the
    // settings' maximum file size.
    std::vector<testsupport::HostileContents> variants =
        testsupport::damagedBytes(sample, std::size_t(UserDefaults::maximumFileBytes) + 1);
    // Each of these texts is also written as the bound's raw value in an otherwise intact file.
    for (const char* bound : {"", "lots", "-1", "1e999", "18446744073709551616", "@ByteArray(1048576)",
                              "@Variant(\\0\\0\\0\\x7f\\0)", "@DateTime(\\0)", "\"1048576", "1048576\\",
                              "@Invalid()", "@Variant(", "@Rect(1 2 3 4)", "\xff\xfe"})
        variants.push_back({std::string("bound = ") + bound,
                            std::string("[General]\nuserTheme=dark\nMaximumMemoryPurgeBytes=") + bound + "\n"});
    QTemporaryDir folder;
    UserDefaults settings(folder.filePath(QStringLiteral("settings.ini")));
    const QString key = QStringLiteral("MaximumMemoryPurgeBytes");
    // One settings object is reused while its file is rewritten for each variant.
    for (const auto& variant : variants) {
        SCOPED_TRACE(variant.name);
        QFile file(settings.filePath());
        ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write(variant.bytes.data(), qint64(variant.bytes.size()));
        file.close();
        LogCapture capture;

        const uint64_t upperBound = RAMOptimizingService::Options::fromSettings(settings).limits.upperBound;
        const UserDefaults::Lookup before = settings.lookup(key);
        // Any bound above the sample's 1 MiB may only be the default, and only when the key is
        // absent or a log line explains it.
        if (upperBound > kMiB) {
            EXPECT_EQ(upperBound, 16 * kGiB);
            EXPECT_TRUE(before.state == UserDefaults::Lookup::State::absent || !capture.messages().isEmpty());
        }
        // Writing an unrelated key must leave the bound's lookup state and value exactly as they
        // were before the write.
        settings.setValue(QStringLiteral("userTheme"), QStringLiteral("light"));
        const UserDefaults::Lookup after = settings.lookup(key);
        EXPECT_EQ(after.state, before.state);
        EXPECT_EQ(after.value, before.value);
    }
}

// The kernel may make room for the purge by swapping other programs out
// rather than by dropping caches; the purge stops writing as soon as it sees
// that, or loses sight of the counters that would show it.
TEST_F(RAMOptimizingServiceTest, APurgeStopsAtTheFirstSignOfSwapping)
{
    using Change = std::function<void(std::optional<platform::SwapActivity>&)>;
    // Each sign changes the swap reading in a different way: more pages swapped out, a large jump
    // in stall time, or the counters vanishing.
    const std::vector<std::pair<const char*, Change>> signs = {
        {"a page swapped out", [](auto& activity) { activity->pagesSwappedOut += 1; }},
        {"ten seconds of waiting for memory", [](auto& activity) { *activity->memoryStallMicroseconds += 10'000'000; }},
        {"counters no longer readable", [](auto& activity) { activity.reset(); }},
    };
    for (const auto& [sign, change] : signs) {
        SCOPED_TRACE(sign);
        progress.clear();
        host->setMemory(sixteenGigabytes());
        // Pages swapped out start at 7 and stall time at 1000 microseconds.
        host->setSwapActivity(platform::SwapActivity{7, 1000});
        // The first reading is the purge's baseline; one more comes before
        // each chunk, so the sign shows after the first 10 MiB chunk.
        int readings = 0;
        // The hook runs before every swap reading and applies the change only to the third one.
        host->beforeEachSwapReading([&readings, change = change](auto& activity) {
            if (++readings == 3)
                change(activity);
        });
        LogCapture capture;
        // A 100 MiB bound makes each 10 MiB chunk 10 percent of the purge.
        auto service = makeService(100 * kMiB);
        auto subscription = growFreeMemoryAtTheEnd(*service, 1 * kMiB);

        testsupport::runTask(service->purgeMemory(RAMOptimizingService::kManualPurgeBytes));

        // One chunk is written, then progress returns to 0 as the purge stops.
        EXPECT_EQ(progress, (std::vector<int>{10, 0}));
        EXPECT_TRUE(capture.contains(QStringLiteral("Stopped writing purgeable memory early: ")));
        // The hook captures readings by reference, and readings goes out of scope at the end of
        // this iteration, so the hook is cleared here.
        host->beforeEachSwapReading({});
    }
}

TEST_F(RAMOptimizingServiceTest, WithSwapButNoReadableCountersNothingIsTouched)
{
    host->setMemory(sixteenGigabytes());
    // Swap is present in the memory figures, but its counters cannot be read.
    host->setSwapActivity(std::nullopt);
    LogCapture capture;
    auto service = makeService();
    auto subscription = growFreeMemoryAtTheEnd(*service, 1 * kMiB);
    EXPECT_EQ(testsupport::runTask(service->purgeMemory(RAMOptimizingService::kManualPurgeBytes)), 0u);
    EXPECT_TRUE(progress.empty());
    EXPECT_TRUE(capture.contains(QStringLiteral("The swap counters cannot be read")));

    // Without swap nothing can be swapped out; available memory is the guard.
    auto withoutSwap = sixteenGigabytes();
    // With no swap configured, unreadable counters no longer block the purge.
    withoutSwap.swapTotal = withoutSwap.swapFree = 0;
    host->setMemory(withoutSwap);
    // The same service purges now, because the refused purge before left no result and no
    // cooldown.
    EXPECT_EQ(testsupport::runTask(service->purgeMemory(RAMOptimizingService::kManualPurgeBytes)), 1 * kMiB);
}

// One swap-stop case: the readings at the start and now, the time elapsed between them, and
// whether the purge should stop.
struct SwapSignCase {
    const char* name;
    platform::SwapActivity start;
    platform::SwapActivity now;
    std::chrono::microseconds elapsed;
    bool stops;
};

class MemoryPurgeSwapSignTest : public testing::TestWithParam<SwapSignCase> {};

// A stop follows any rise in pages swapped out, or stall time grown by more than a tenth of
// elapsed: over 100 ms that limit is 10,000 µs, so +10,000 continues and +10,001 stops. Without
// stall figures, only page swaps decide.
TEST_P(MemoryPurgeSwapSignTest, StopsOnSwappingOrLongWaitsForMemory)
{
    EXPECT_EQ(MemoryPurgeLimits::shouldStop(GetParam().start, GetParam().now, GetParam().elapsed), GetParam().stops);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, MemoryPurgeSwapSignTest,
    testing::Values(
        SwapSignCase{"quiet", {10, 500}, {10, 500}, 100ms, false},
        SwapSignCase{"onePageSwappedOut", {10, 500}, {11, 500}, 100ms, true},
        SwapSignCase{"shortWaitsOfReclaim", {10, 500}, {10, 500 + 10'000}, 100ms, false},
        SwapSignCase{"waitsBeyondATenth", {10, 500}, {10, 500 + 10'001}, 100ms, true},
        SwapSignCase{"noPressureAccounting", {10, std::nullopt}, {10, std::nullopt}, 100ms, false},
        SwapSignCase{"swapWithoutPressureAccounting", {10, std::nullopt}, {12, std::nullopt}, 100ms, true}),
    [](const auto& info) { return std::string(info.param.name); });

// The record with 1001 where the others have 1000 is left out; the rest are ordered by size,
// largest first.
TEST_F(RAMOptimizingServiceTest, TopMemoryUsersAreTheUsersLargestFirst)
{
    processes->set(processRecord(1, "small", 1000, 0, 1, 10 * kMiB));
    processes->set(processRecord(2, "large", 1000, 0, 1, 900 * kMiB));
    processes->set(processRecord(3, "other", 1001, 0, 1, 2 * kGiB));
    processes->set(processRecord(4, "unknown", 1000, 0, 1, 0));
    auto service = makeService();
    // A count of zero gives an empty list, not every process.
    EXPECT_TRUE(service->getTopMemoryProcesses(0).empty());
    const auto top = service->getTopMemoryProcesses(10);
    ASSERT_EQ(top.size(), 3u);
    EXPECT_EQ(top[0].name, "large");
    EXPECT_EQ(top[1].name, "small");
    // A process whose size is 0 is still listed, after the larger ones.
    EXPECT_EQ(top[2].size, 0u) << "a process without memory figures is listed with size 0";
    EXPECT_EQ(service->getTopMemoryProcesses(1).size(), 1u);
}

} // namespace
