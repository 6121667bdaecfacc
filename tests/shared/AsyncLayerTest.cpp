#include "shared/async/CancellablePause.h"
#include "shared/async/CancellationError.h"
#include "shared/async/CancellationToken.h"
#include "shared/async/PublishedValue.h"
#include "shared/async/TaskHandle.h"
#include "shared/async/ThreadPoolWork.h"

#include "support/QtTestLoop.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QThread>
#include <QTimer>

#include <gtest/gtest.h>

#include <atomic>
#include <stdexcept>
#include <thread>

using namespace std::chrono_literals;

TEST(CancellationToken, RunsEachCallbackOnceAndOnlyWhileRegistered)
{
    CancellationToken token;
    int kept = 0;
    int dropped = 0;
    auto keep = token.onCancel([&] { ++kept; });
    {
        auto drop = token.onCancel([&] { ++dropped; });
    }
    EXPECT_NO_THROW(token.throwIfCancelled());

    token.cancel();
    token.cancel();

    EXPECT_EQ(kept, 1);
    EXPECT_EQ(dropped, 0);
    EXPECT_THROW(token.throwIfCancelled(), CancellationError);

    int late = 0;
    auto lateRegistration = token.onCancel([&] { ++late; });
    EXPECT_EQ(late, 1) << "a callback registered after the cancel runs at once";
}

TEST(CancellationToken, CopiesShareOneFlagVisibleFromWorkers)
{
    CancellationToken token;
    const CancellationToken copy = token;
    EXPECT_TRUE(copy == token);
    EXPECT_FALSE(CancellationToken() == token);

    std::atomic<bool> sawCancel = false;
    std::thread worker([copy, &sawCancel] {
        while (!copy.isCancelled())
            std::this_thread::yield();
        sawCancel = true;
    });
    token.cancel();
    worker.join();
    EXPECT_TRUE(sawCancel);
}

TEST(TaskHandle, AWindingDownRunNeverClearsTheRunThatReplacedIt)
{
    TaskHandle handle;
    const CancellationToken first = handle.begin();
    handle.cancelAndClear();
    EXPECT_TRUE(first.isCancelled());
    EXPECT_FALSE(handle.isActive());

    const CancellationToken second = handle.begin();
    handle.finish(first);
    EXPECT_TRUE(handle.holds(second)) << "the old run's finish must leave the new run alone";
    EXPECT_FALSE(second.isCancelled());

    handle.cancel();
    EXPECT_TRUE(second.isCancelled());
    EXPECT_TRUE(handle.isActive()) << "cancel() keeps the run until it finishes";
    handle.finish(second);
    EXPECT_FALSE(handle.isActive());
}

TEST(CancellablePause, RunsItsFullTimeWhenNotCancelled)
{
    CancellationToken token;
    QElapsedTimer clock;
    clock.start();
    EXPECT_TRUE(testsupport::runTask(cancellablePause(token, 30ms)));
    EXPECT_GE(clock.elapsed(), 25);
}

TEST(CancellablePause, EndsEarlyWithoutErrorOnCancel)
{
    struct Case {
        const char* name;
        bool cancelFromWorker;
    };
    for (const Case& testCase : {Case{"main thread", false}, Case{"worker thread", true}}) {
        SCOPED_TRACE(testCase.name);
        CancellationToken token;
        std::thread worker;
        QTimer::singleShot(20ms, [&] {
            if (testCase.cancelFromWorker)
                worker = std::thread([token] { token.cancel(); });
            else
                token.cancel();
        });
        QElapsedTimer clock;
        clock.start();
        bool ranFullTime = true;
        EXPECT_NO_THROW(ranFullTime = testsupport::runTask(cancellablePause(token, 60s)));
        EXPECT_FALSE(ranFullTime);
        EXPECT_LT(clock.elapsed(), 30'000);
        if (worker.joinable())
            worker.join();
    }
}

TEST(CancellablePause, AlreadyCancelledTokenDoesNotPause)
{
    CancellationToken token;
    token.cancel();
    EXPECT_FALSE(testsupport::runTask(cancellablePause(token, 60s)));
}

TEST(ThreadPoolWork, RunsOffTheMainThreadAndResumesOnIt)
{
    QThread* const mainThread = QCoreApplication::instance()->thread();
    auto task = [&]() -> QCoro::Task<bool> {
        auto work = runInThreadPool([mainThread] { return QThread::currentThread() != mainThread; });
        const bool workedElsewhere = co_await work;
        co_return workedElsewhere && QThread::currentThread() == mainThread;
    };
    EXPECT_TRUE(testsupport::runTask(task()));
}

TEST(ThreadPoolWork, RethrowsWhatTheWorkThrowsUnchanged)
{
    CancellationToken token;
    token.cancel();
    EXPECT_THROW(testsupport::runTask(runInThreadPool([token] {
                     token.throwIfCancelled();
                     return 1;
                 })),
                 CancellationError);
    EXPECT_THROW(testsupport::runTask(runInThreadPool([] { throw std::invalid_argument("bad"); })),
                 std::invalid_argument);
    int sideEffect = 0;
    testsupport::runTask(runInThreadPool([&sideEffect] { sideEffect = 7; }));
    EXPECT_EQ(sideEffect, 7);
}

TEST(PublishedValue, NewSubscriberGetsTheCurrentValueFirstUnlessItAsksForLaterOnly)
{
    PublishedValue<int> value(3);
    std::vector<int> withCurrent;
    std::vector<int> laterOnly;
    auto first = value.subscribe([&](int v) { withCurrent.push_back(v); });
    auto second = value.subscribe([&](int v) { laterOnly.push_back(v); }, PublishedStart::WithLaterValuesOnly);
    value.set(4);
    value.set(4);
    EXPECT_EQ(withCurrent, (std::vector<int>{3, 4, 4}));
    EXPECT_EQ(laterOnly, (std::vector<int>{4, 4}));
}

TEST(PublishedValue, SkipRepeatsLeavesOutValuesEqualToTheCurrentOne)
{
    PublishedValue<double> progress(0.0, PublishedRepeats::Skip);
    std::vector<double> seen;
    auto subscription = progress.publisher().subscribe([&](double v) { seen.push_back(v); });
    for (double v : {0.0, 0.4, 0.4, 0.7, 0.4})
        progress.set(v);
    EXPECT_EQ(seen, (std::vector<double>{0.0, 0.4, 0.7, 0.4}));
}

TEST(PublishedValue, EndedSubscriptionsReceiveNothingMore)
{
    PublishedValue<int> value(0);
    std::vector<int> seen;
    Subscription other;
    Subscription self = value.subscribe([&](int v) {
        seen.push_back(v);
        if (v == 1)
            other.cancel(); // ended while a delivery is under way
    });
    int otherCount = 0;
    other = value.subscribe([&](int) { ++otherCount; });
    value.set(1);
    self.cancel();
    value.set(2);
    EXPECT_EQ(seen, (std::vector<int>{0, 1}));
    EXPECT_EQ(otherCount, 1) << "only the current value at subscription";
}

TEST(PublishedValue, PostFromAWorkerArrivesOnTheMainThreadAndIsDroppedAfterTheOwnerIsGone)
{
    auto value = std::make_unique<PublishedValue<int>>(0);
    QThread* delivered = nullptr;
    int last = 0;
    auto subscription = value->subscribe(
        [&](int v) {
            delivered = QThread::currentThread();
            last = v;
        },
        PublishedStart::WithLaterValuesOnly);
    std::thread([&] { value->post(5); }).join();
    EXPECT_TRUE(testsupport::waitUntil([&] { return last == 5; }));
    EXPECT_EQ(delivered, QCoreApplication::instance()->thread());

    std::thread([&] { value->post(6); }).join();
    value.reset();
    testsupport::processEventsFor(20ms);
    EXPECT_EQ(last, 5);
}
