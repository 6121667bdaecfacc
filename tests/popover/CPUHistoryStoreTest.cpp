/*
 * Drives CPUHistoryStore with scripted tick readings and a clock moved by hand, and checks the
 * points it keeps. A point comes from the difference between two successive readings, as user and
 * system shares in percent, stamped with the clock's time. Points older than the window are
 * dropped as samples arrive. The tests cover wrapped and backward counters, failed or empty
 * intervals, the exact edge of the window, starting and stopping the timer, and the path string
 * drawn for a series.
 */
#include "popover/CPUHistoryStore.h"
#include "support/QtTestLoop.h"

#include <QSignalSpy>

#include <gtest/gtest.h>

#include <deque>

namespace {

using namespace std::chrono_literals;
using Clock = CPUHistoryStore::Clock;

// Counters and a wall clock the test moves by hand.
struct Machine {
    // Each reading takes one entry from the front; an empty queue makes the reading fail.
    std::deque<std::optional<platform::CPUTicks>> ticks;
    Clock::time_point now = Clock::time_point(1'700'000'000s);
    // Counts every call to the reader, failed ones included, so the timer tests can see how often
    // it ran.
    int readings = 0;

    std::unique_ptr<CPUHistoryStore> store(std::chrono::seconds window = 40s)
    {
        return std::make_unique<CPUHistoryStore>(
            window,
            [this]() -> std::optional<platform::CPUTicks> {
                ++readings;
                if (ticks.empty())
                    return std::nullopt;
                auto next = ticks.front();
                ticks.pop_front();
                return next;
            },
            [this] { return now; });
    }
};

// The order is user, system, idle, nice.
platform::CPUTicks ticks(uint32_t user, uint32_t system, uint32_t idle, uint32_t nice)
{
    return {user, system, idle, nice};
}

TEST(CPUHistoryStoreTest, SharesOfTheIntervalFromTheSecondReading)
{
    Machine machine;
    // The deltas are 30 user, 10 system, 60 idle and 0 nice. That makes 100 ticks, so the shares
    // are 30 % and 10 %.
    machine.ticks = {ticks(100, 50, 800, 50), ticks(130, 60, 860, 50)};
    auto store = machine.store();
    store->sample();
    EXPECT_TRUE(store->points().empty());
    store->sample();
    ASSERT_EQ(store->points().size(), 1u);
    EXPECT_EQ(store->points()[0].user, 30);
    EXPECT_EQ(store->points()[0].system, 10);
    EXPECT_EQ(store->points()[0].time, machine.now);
}

TEST(CPUHistoryStoreTest, CountersThatWrapGiveTheirSmallDelta)
{
    Machine machine;
    // User goes from 6 below 2^32 to 4, a delta of 10 in 32-bit arithmetic. With 10 idle ticks the
    // interval is 20 ticks.
    machine.ticks = {ticks(4'294'967'290u, 0, 0, 0), ticks(4, 0, 10, 0)};
    auto store = machine.store();
    store->sample();
    store->sample();
    ASSERT_EQ(store->points().size(), 1u);
    EXPECT_EQ(store->points()[0].user, 50); // 10 of 20 ticks
}

TEST(CPUHistoryStoreTest, SharesAreClampedWhenCountersGoBackwards)
{
    Machine machine;
    // system went back by 5 (a huge wrapped delta) while the total stays small.
    machine.ticks = {ticks(0, 10, 0, 0), ticks(10, 5, 0, 5)};
    auto store = machine.store();
    store->sample();
    store->sample();
    ASSERT_EQ(store->points().size(), 1u);
    EXPECT_GE(store->points()[0].system, 0);
    EXPECT_LE(store->points()[0].system, 100);
    EXPECT_GE(store->points()[0].user, 0);
    EXPECT_LE(store->points()[0].user, 100);
}

TEST(CPUHistoryStoreTest, NoPointWithoutATickOrAReading)
{
    Machine machine;
    // The second reading equals the first, so no tick passed, and the third fails. The fourth adds
    // 10 idle ticks over the counters before it.
    machine.ticks = {ticks(1, 1, 1, 1), ticks(1, 1, 1, 1), std::nullopt, ticks(1, 1, 11, 1)};
    auto store = machine.store();
    QSignalSpy changes(store.get(), &CPUHistoryStore::pointsChanged);
    store->sample();
    store->sample(); // nothing elapsed
    store->sample(); // failed reading
    EXPECT_TRUE(store->points().empty());
    // No point also means no pointsChanged signal.
    EXPECT_EQ(changes.count(), 0);
    store->sample(); // all of it idle
    ASSERT_EQ(store->points().size(), 1u);
    EXPECT_EQ(store->points()[0].user, 0);
    EXPECT_EQ(store->points()[0].system, 0);
}

TEST(CPUHistoryStoreTest, KeepsExactlyTheWindow)
{
    Machine machine;
    uint32_t user = 0;
    machine.ticks.push_back(ticks(user, 0, 0, 0));
    auto store = machine.store(40s);
    store->sample();
    // 61 samples in all: the first gives no point, then each second adds one point for 60 seconds.
    for (int second = 1; second <= 60; ++second) {
        user += 10;
        machine.ticks.push_back(ticks(user, 0, 10, 0));
        machine.now += 1s;
        store->sample();
    }
    // Points at seconds 20…60: the one exactly 40 s old stays.
    ASSERT_EQ(store->points().size(), 41u);
    EXPECT_EQ(store->points().front().time, machine.now - 40s);
    EXPECT_EQ(store->points().back().time, machine.now);
    for (size_t index = 1; index < store->points().size(); ++index)
        EXPECT_LT(store->points()[index - 1].time, store->points()[index].time);

    // A millisecond later that oldest point is gone with the next sample.
    machine.now += 1ms;
    user += 10;
    machine.ticks.push_back(ticks(user, 0, 10, 0));
    store->sample();
    EXPECT_EQ(store->points().size(), 41u);
    EXPECT_GT(store->points().front().time, machine.now - 40s);
}

TEST(CPUHistoryStoreTest, StartTwiceSamplesOnce)
{
    Machine machine;
    machine.ticks = {ticks(0, 0, 0, 0), ticks(10, 0, 10, 0)};
    auto store = machine.store();
    // start samples at once, so the first reading is counted before any timer fires.
    store->start();
    EXPECT_EQ(machine.readings, 1);
    store->start();
    EXPECT_EQ(machine.readings, 1);
    EXPECT_TRUE(store->isSampling());
    // The next sample follows one second later; only one timer runs.
    ASSERT_TRUE(testsupport::waitUntil([&] { return machine.readings == 2; }));
    // A further 300 ms with no new reading shows that no second timer is running.
    testsupport::processEventsFor(300ms);
    EXPECT_EQ(machine.readings, 2);
    EXPECT_EQ(store->points().size(), 1u);
    store->stop();
    EXPECT_FALSE(store->isSampling());
    // This waits longer than the interval after stop, so a timer still running would have read
    // again.
    testsupport::processEventsFor(1300ms);
    EXPECT_EQ(machine.readings, 2);
}

TEST(CPUHistoryStoreTest, ChartPathSpansTheWindow)
{
    Machine machine;
    // Only two of these three readings are used, because the queue is replaced before the third
    // sample.
    machine.ticks = {ticks(0, 0, 0, 0), ticks(0, 10, 10, 0), ticks(0, 10, 10, 0)};
    auto store = machine.store(40s);
    // With no points yet, the path is empty.
    EXPECT_TRUE(store->chartPath(CPUHistoryStore::SystemSeries, 190, 84).isEmpty());
    store->sample();
    store->sample(); // system 50 % at t
    machine.ticks = {ticks(0, 10, 30, 0)};
    machine.now += 20s;
    store->sample(); // system 0 % at t + 20
    // With width 190 and height 84, x is 190 × (1 − age/40 s) and y is 84 × (1 − share/100). The
    // point 20 s old at 50 % gives 95 and 42.
    const QString path = store->chartPath(CPUHistoryStore::SystemSeries, 190, 84);
    // From the middle of the box (20 s old, 50 %) to its right edge at 0 %.
    EXPECT_TRUE(path.startsWith(QStringLiteral("M 95.00 42.00"))) << path.toStdString();
    EXPECT_TRUE(path.endsWith(QStringLiteral("190.00 84.00"))) << path.toStdString();
}

} // namespace
