#include "MonitorFakes.h"

#include "performance/MemoryPurgeLimits.h"
#include "performance/RAMOptimizingService.h"
#include "support/QtTestLoop.h"

#include <QSettings>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace std::chrono_literals;

namespace {

class RAMOptimizingServiceTest : public testing::Test {
protected:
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
        return service.allocationProgressPublisher().subscribe(
            [this, growth](int percent) {
                progress.push_back(percent);
                if (percent == 100)
                    host->changeMemory([growth](auto& memory) { memory.free += growth; });
            },
            PublishedStart::WithLaterValuesOnly);
    }

    std::shared_ptr<FakeHostStatistics> host = std::make_shared<FakeHostStatistics>();
    std::shared_ptr<FakeProcessTable> processes = std::make_shared<FakeProcessTable>();
    Date now = Date::fromUnixSeconds(1'800'000'000);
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
    EXPECT_EQ(usage->wired, 3 * kGiB) << "what the kernel keeps outside the lists";
    EXPECT_EQ(usage->total, 16 * kGiB);
    EXPECT_EQ(usage->used, 14 * kGiB);
    EXPECT_EQ(usage->swapUsed, 1 * kGiB);
    EXPECT_DOUBLE_EQ(usage->pressure, 6.0 / 16.0) << "active over total, not used over total";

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
    EXPECT_EQ(allocating, (std::vector<bool>{true, false}));
    EXPECT_EQ(reclaimed, 512 * kMiB);
    EXPECT_EQ(service->reclaimedMemory(), 512 * kMiB);
    EXPECT_EQ(service->lastPurgeDate(), now);
    EXPECT_FALSE(service->isAllocatingPurgeableMemory());

    EXPECT_FALSE(service->canPurge());
    now = now.addingSeconds(3599);
    EXPECT_FALSE(service->canPurge());
    now = now.addingSeconds(1);
    EXPECT_TRUE(service->canPurge());
}

TEST_F(RAMOptimizingServiceTest, TheResultIsClearedAfterItsLifetime)
{
    host->setMemory(sixteenGigabytes());
    auto service = makeService(25 * kMiB, 20ms);
    auto subscription = growFreeMemoryAtTheEnd(*service, 1 * kMiB);
    testsupport::runTask(service->purgeMemory(RAMOptimizingService::kManualPurgeBytes));
    ASSERT_TRUE(service->reclaimedMemory());
    ASSERT_TRUE(testsupport::waitUntil([&] { return !service->reclaimedMemory() && !service->lastPurgeDate(); }));
    EXPECT_TRUE(service->canPurge());
}

TEST_F(RAMOptimizingServiceTest, ASecondRequestWhileOneRunsIsRefused)
{
    host->setMemory(sixteenGigabytes());
    auto service = makeService();
    auto subscription = growFreeMemoryAtTheEnd(*service, 1 * kMiB);
    auto first = service->purgeMemory(RAMOptimizingService::kManualPurgeBytes);
    ASSERT_TRUE(service->isAllocatingPurgeableMemory());
    EXPECT_FALSE(service->canPurge());
    EXPECT_EQ(testsupport::runTask(service->purgeMemory(RAMOptimizingService::kManualPurgeBytes)), 0u);
    EXPECT_EQ(testsupport::runTask(std::move(first)), 1 * kMiB);
}

TEST_F(RAMOptimizingServiceTest, NoRoomOrNoGrowthChangesNothing)
{
    auto tight = sixteenGigabytes();
    tight.available = MemoryPurgeLimits::reserve(tight);
    host->setMemory(tight);
    auto service = makeService();
    auto subscription = growFreeMemoryAtTheEnd(*service, -static_cast<int64_t>(1 * kMiB));
    EXPECT_EQ(testsupport::runTask(service->purgeMemory(RAMOptimizingService::kManualPurgeBytes)), 0u);
    EXPECT_TRUE(progress.empty()) << "nothing may be touched when only the reserve is available";

    host->setMemory(sixteenGigabytes());
    EXPECT_EQ(testsupport::runTask(service->purgeMemory(RAMOptimizingService::kManualPurgeBytes)), 0u)
        << "free memory shrank";
    EXPECT_FALSE(service->reclaimedMemory());
    EXPECT_FALSE(service->lastPurgeDate());
    EXPECT_EQ(service->allocationProgress(), 0);
    EXPECT_TRUE(service->canPurge());
}

struct LimitCase {
    const char* name;
    uint64_t requested;
    uint64_t upperBound;
    uint64_t total;
    uint64_t available;
    uint64_t expected;
};

class MemoryPurgeLimitsTest : public testing::TestWithParam<LimitCase> {};

TEST_P(MemoryPurgeLimitsTest, KeepsTenPercentAndHalfAGibibyteAvailable)
{
    platform::MemoryStatistics memory;
    memory.total = GetParam().total;
    memory.available = GetParam().available;
    const MemoryPurgeLimits limits{GetParam().upperBound};
    EXPECT_EQ(limits.allowedBytes(GetParam().requested, memory), GetParam().expected);
}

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

TEST(RAMOptimizingServiceOptionsTest, TheSettingCanOnlyLowerTheBound)
{
    QTemporaryDir folder;
    QSettings settings(folder.filePath(QStringLiteral("settings.ini")), QSettings::IniFormat);
    EXPECT_EQ(RAMOptimizingService::Options::fromSettings(settings).limits.upperBound, 16 * kGiB);
    settings.setValue(QStringLiteral("MaximumMemoryPurgeBytes"), QVariant::fromValue<qulonglong>(4 * kMiB));
    EXPECT_EQ(RAMOptimizingService::Options::fromSettings(settings).limits.upperBound, 4 * kMiB);
    settings.setValue(QStringLiteral("MaximumMemoryPurgeBytes"), QVariant::fromValue<qulonglong>(64 * kGiB));
    EXPECT_EQ(RAMOptimizingService::Options::fromSettings(settings).limits.upperBound, 16 * kGiB);
}

TEST_F(RAMOptimizingServiceTest, TopMemoryUsersAreTheUsersLargestFirst)
{
    processes->set(processRecord(1, "small", 1000, 0, 1, 10 * kMiB));
    processes->set(processRecord(2, "large", 1000, 0, 1, 900 * kMiB));
    processes->set(processRecord(3, "other", 1001, 0, 1, 2 * kGiB));
    processes->set(processRecord(4, "unknown", 1000, 0, 1, 0));
    auto service = makeService();
    EXPECT_TRUE(service->getTopMemoryProcesses(0).empty());
    const auto top = service->getTopMemoryProcesses(10);
    ASSERT_EQ(top.size(), 3u);
    EXPECT_EQ(top[0].name, "large");
    EXPECT_EQ(top[1].name, "small");
    EXPECT_EQ(top[2].size, 0u) << "a process without memory figures is listed with size 0";
    EXPECT_EQ(service->getTopMemoryProcesses(1).size(), 1u);
}

} // namespace
