/*
 * Tests the coroutine helpers built on QCoro and Qt's event loop. These are cancellation tokens, a
 * handle that tracks a task's successive runs, cancellable pauses, work sent to a thread pool and
 * awaited back on the main thread, an event-loop mutex, detached tasks, and published values with
 * subscriptions. Most tests start a coroutine and then drive the event loop with the testsupport
 * helpers runTask, waitUntil or processEventsFor until it completes. They check which thread
 * resumed it and on which turn. Several cases cancel, send or post from a std::thread to show that
 * wake-ups reach the main thread through the event loop rather than running inside the caller.
 */
#include "shared/async/AsyncMutex.h"
#include "shared/async/CancellablePause.h"
#include "shared/async/CancellationError.h"
#include "shared/async/CancellationToken.h"
#include "shared/async/DetachedTask.h"
#include "shared/async/PublishedValue.h"
#include "shared/async/TaskHandle.h"
#include "shared/async/ThreadPoolWork.h"

#include "shared/logging/LogCapture.h"
#include "support/QtTestLoop.h"
#include "support/LoadAdjustedStopwatch.h"

#include <QCoreApplication>
#include <QThread>
#include <QTimer>

#include <gtest/gtest.h>

#include <pthread.h>

#include <algorithm>
#include <string>
#include <atomic>
#include <memory>
#include <stdexcept>
#include <thread>
#include <vector>

using namespace std::chrono_literals;

namespace {

// Pauses for `duration` and records how long the pause really took, measured
// from before the call on the steady clock.
QCoro::Task<void> timedPause(std::chrono::milliseconds duration, std::chrono::steady_clock::duration& took)
{
    const auto started = std::chrono::steady_clock::now();
    // A default-built token is never cancelled here, so the pause always runs its full length.
    auto pause = cancellablePause(CancellationToken(), duration);
    co_await pause;
    took = std::chrono::steady_clock::now() - started;
}

// Awaits the mutex and records its turn. When given a shared slot, it moves the lock there so the
// mutex stays held after the coroutine ends. Without a slot, the lock is released as the coroutine
// returns, which lets the next waiter in.
QCoro::Task<void> takeTurn(AsyncMutex& mutex, std::vector<int>& order, int id, std::shared_ptr<AsyncMutex::Lock> keep)
{
    AsyncMutex::Lock lock = co_await mutex.lock();
    order.push_back(id);
    if (keep)
        *keep = std::move(lock);
}

} // namespace

TEST(CancellationToken, RunsEachCallbackOnceAndOnlyWhileRegistered)
{
    CancellationToken token;
    int kept = 0;
    int dropped = 0;
    // The returned registration keeps the callback active. The inner registration ends at the
    // closing brace, before the cancel, so its callback never runs.
    auto keep = token.onCancel([&] { ++kept; });
    {
        auto drop = token.onCancel([&] { ++dropped; });
    }
    EXPECT_NO_THROW(token.throwIfCancelled());

    token.cancel();
    // The second cancel must not run any callback again.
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
    // A copy shares the original's state, so cancelling the original is seen by a worker polling
    // its copy. A default-built token is a separate one and compares unequal.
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
    // The handle holds at most one run's token. The test expects finish(token) to clear the held
    // run only when it is that token, so a late finish from a cancelled run leaves the newer run
    // in place.
    TaskHandle handle;
    const CancellationToken first = handle.begin();
    handle.cancelAndClear();
    EXPECT_TRUE(first.isCancelled());
    EXPECT_FALSE(handle.isActive());

    const CancellationToken second = handle.begin();
    handle.finish(first);
    EXPECT_TRUE(handle.holds(second)) << "the old run's finish must leave the new run alone";
    EXPECT_FALSE(second.isCancelled());

    // cancel() only signals the run; isActive stays true until the run's own finish clears it.
    handle.cancel();
    EXPECT_TRUE(second.isCancelled());
    EXPECT_TRUE(handle.isActive()) << "cancel() keeps the run until it finishes";
    handle.finish(second);
    EXPECT_FALSE(handle.isActive());
}

TEST(TaskHandle, RestartCancelsTheHeldRunAndOnlyTheLatestRunMayReport)
{
    TaskHandle handle;
    // isLatest follows the last run begun, whether or not it is still held: cancelAndClear keeps
    // it, a new begin replaces it, and finish keeps it.
    const CancellationToken first = handle.begin();
    EXPECT_TRUE(handle.isLatest(first));
    handle.cancelAndClear();
    EXPECT_TRUE(handle.isLatest(first)) << "a cancelled run still reports its own end";

    const CancellationToken second = handle.begin();
    EXPECT_FALSE(handle.isLatest(first)) << "once a newer run has begun, the old one is silent";
    // restart cancels the held second run and begins a third one in its place.
    const CancellationToken third = handle.restart();
    EXPECT_TRUE(second.isCancelled());
    EXPECT_FALSE(third.isCancelled());
    EXPECT_TRUE(handle.holds(third));
    handle.finish(third);
    EXPECT_TRUE(handle.isLatest(third)) << "finishing forgets the run, not which run was last";
    // A fresh handle has never begun a run, so no token is latest there.
    EXPECT_FALSE(TaskHandle().isLatest(third));
}

// A coarse timer may end a pause up to 5 % early (a 1 s pause after about
// 950 ms). Several lengths run side by side, so the test takes as long as the
// longest; each must have lasted at least its length, to the nanosecond.
TEST(CancellablePause, NeverEndsBeforeItsTime)
{
    // The lengths near one second sit where an early-firing coarse timer would fall short. All
    // pauses are started before the loop is driven, so they overlap.
    const std::vector<std::chrono::milliseconds> lengths{1ms, 30ms, 1000ms, 1070ms, 1130ms, 1190ms};
    std::vector<std::chrono::steady_clock::duration> took(lengths.size());
    std::vector<QCoro::Task<void>> pauses;
    for (std::size_t i = 0; i < lengths.size(); ++i)
        pauses.push_back(timedPause(lengths[i], took[i]));
    // waitUntil drives the event loop until every pause coroutine has finished; ASSERT stops the
    // test if it gives up.
    ASSERT_TRUE(testsupport::waitUntil([&] {
        return std::all_of(pauses.begin(), pauses.end(), [](const auto& pause) { return pause.isReady(); });
    }));
    for (std::size_t i = 0; i < lengths.size(); ++i)
        EXPECT_GE(took[i], lengths[i]) << lengths[i].count() << " ms took "
                                       << std::chrono::duration<double, std::milli>(took[i]).count() << " ms";
}

TEST(CancellablePause, RunsItsFullTimeWhenNotCancelled)
{
    CancellationToken token;
    // runTask returns the pause's result, which is true when the full time ran out.
    EXPECT_TRUE(testsupport::runTask(cancellablePause(token, 30ms)));
}

// The wake-up is queued, so the code that cancels is never re-entered; the
// next turn of the event loop ends the pause, however long it was.
TEST(CancellablePause, EndsOnTheEventLoopsNextTurnAfterACancel)
{
    CancellationToken token;
    QCoro::Task<bool> pause = cancellablePause(token, std::chrono::hours(1));
    // One turn of the loop lets the pause start waiting before the cancel arrives.
    QCoreApplication::processEvents();
    EXPECT_FALSE(pause.isReady());
    token.cancel();
    EXPECT_FALSE(pause.isReady()) << "cancel() itself must not resume the paused coroutine";
    QCoreApplication::processEvents();
    ASSERT_TRUE(pause.isReady());
    // A pause ended by a cancel yields false and does not throw.
    EXPECT_FALSE(testsupport::runTask(std::move(pause)));
}

TEST(CancellablePause, EndsEarlyWithoutErrorOnCancel)
{
    struct Case {
        const char* name;
        bool cancelFromWorker;
    };
    // Each round cancels 20 ms in, from a single-shot timer, while runTask drives a 60 s pause. In
    // the second round the timer starts a std::thread to do the cancel, and that thread is joined
    // only after the pause has ended.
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
        const testsupport::LoadAdjustedStopwatch stopwatch;
        bool ranFullTime = true;
        EXPECT_NO_THROW(ranFullTime = testsupport::runTask(cancellablePause(token, 60s)));
        EXPECT_FALSE(ranFullTime);
        // A 30 s bound leaves room for a loaded machine while staying far below the 60 s pause.
        EXPECT_LT(stopwatch.elapsed(), 30s);
        if (worker.joinable())
            worker.join();
    }
}

TEST(CancellablePause, AlreadyCancelledTokenDoesNotPause)
{
    CancellationToken token;
    token.cancel();
    // An already-cancelled token makes the pause yield false without waiting any of its 60 s.
    EXPECT_FALSE(testsupport::runTask(cancellablePause(token, 60s)));
}

TEST(ThreadPoolWork, RunsOffTheMainThreadAndResumesOnIt)
{
    QThread* const mainThread = QCoreApplication::instance()->thread();
    auto task = [&]() -> QCoro::Task<bool> {
        // The work reports whether it ran off the main thread. After the await, the coroutine also
        // checks that it is back on the main thread.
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
    // Exceptions thrown by the work, including CancellationError, reach the awaiting side with
    // their type unchanged. Work returning void still runs for its side effect.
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

namespace {

// Counts the copies made of it: a scan's result (a hundred thousand items)
// must reach the awaiting coroutine without one.
struct CopyCounted {
    explicit CopyCounted(int* copies) : copies(copies) {}
    // Only copy construction counts. Moves are defaulted and copy assignment is deleted, so a copy
    // made on the way either raises the count or fails to compile.
    CopyCounted(const CopyCounted& other) : copies(other.copies) { ++*copies; }
    CopyCounted(CopyCounted&&) noexcept = default;
    CopyCounted& operator=(const CopyCounted&) = delete;
    CopyCounted& operator=(CopyCounted&&) noexcept = default;
    int* copies;
};

} // namespace

TEST(ThreadPoolWork, HandsTheResultOverWithoutCopyingIt)
{
    int copies = 0;
    auto task = [&]() -> QCoro::Task<bool> {
        auto work = runInThreadPool([&copies] { return CopyCounted(&copies); });
        // Comparing the pointer confirms that the object reaching the coroutine is the one built
        // by the work.
        const CopyCounted result = co_await work;
        co_return result.copies == &copies;
    };
    EXPECT_TRUE(testsupport::runTask(task()));
    EXPECT_EQ(copies, 0);
}

namespace {

// Counts the jobs running at once and the most seen.
struct Overlap {
    std::atomic<int> now{0};
    std::atomic<int> most{0};
    void enter()
    {
        // The compare-exchange raises most to running only while running is larger. A failed
        // exchange reloads seen, so a larger value stored by another thread ends the loop.
        const int running = ++now;
        int seen = most.load();
        while (running > seen && !most.compare_exchange_weak(seen, running)) {
        }
    }
    void leave() { --now; }
};

std::string threadName()
{
    // Linux thread names fit in 16 bytes including the terminator. Zero-filling the buffer leaves
    // an empty string if nothing is written.
    char name[16] = {};
    pthread_getname_np(pthread_self(), name, sizeof name);
    return name;
}

} // namespace

TEST(ThreadPoolWork, RunsOnThePoolItIsGivenNeverMoreAtOnceThanItsThreads)
{
    for (const int threads : {1, 3}) {
        // Each job sleeps 2 ms so jobs overlap when threads allow. With one thread and then three,
        // no more jobs may run at once than the pool has threads, and all twelve must report the
        // pool's thread name.
        platform::WorkerPool pool(threads, "GivenPool");
        Overlap overlap;
        std::vector<std::string> names;
        auto task = [&]() -> QCoro::Task<void> {
            std::vector<QCoro::Task<std::string>> works;
            for (int job = 0; job < 12; ++job)
                works.push_back(runInThreadPool(
                    [&overlap] {
                        overlap.enter();
                        std::this_thread::sleep_for(2ms);
                        overlap.leave();
                        return threadName();
                    },
                    pool));
            // All twelve works are created before the first await, so the pool can run them side
            // by side.
            for (auto& work : works)
                names.push_back(co_await work);
        };
        testsupport::runTask(task());
        EXPECT_LE(overlap.most.load(), threads);
        EXPECT_EQ(std::count(names.begin(), names.end(), "GivenPool"), 12) << threads << " threads";
    }
}

TEST(ThreadPoolWork, APoolLetsEveryQueuedJobRunBeforeItGoes)
{
    // Each job sleeps 1 ms. Destroying the pool at the closing brace must wait for all 20 queued
    // jobs rather than drop those not yet started.
    struct Counted final : platform::WorkerPool::Job {
        explicit Counted(std::atomic<int>* done) : done(done) {}
        void run() noexcept override
        {
            std::this_thread::sleep_for(1ms);
            ++*done;
        }
        std::atomic<int>* done;
    };
    std::atomic<int> done{0};
    {
        platform::WorkerPool pool(2);
        for (int job = 0; job < 20; ++job)
            pool.start(std::make_unique<Counted>(&done));
    }
    EXPECT_EQ(done.load(), 20);
}

// The waiting coroutine resumes on its own thread whether the work was done
// before it began to wait or only after, and never before.
TEST(ThreadPoolWork, ADoneSignalResumesTheWaiterSentBeforeOrAfterItWaits)
{
    // With sentFirst, the signal is sent before the coroutine awaits, and it must resume within
    // the 10 ms of event processing. Otherwise it stays parked until the worker thread sends, and
    // then it resumes on the main thread.
    for (const bool sentFirst : {true, false}) {
        auto signal = std::make_shared<platform::WorkDoneSignal>();
        bool resumed = false;
        auto task = [&]() -> QCoro::Task<void> {
            platform::WorkDoneWait finished(signal);
            co_await finished;
            resumed = signal->sent() && QThread::currentThread() == QCoreApplication::instance()->thread();
        };
        if (sentFirst)
            signal->send();
        auto waiting = task();
        testsupport::processEventsFor(10ms);
        EXPECT_EQ(resumed, sentFirst);
        // In the sent-first round this is a repeat send, made after the waiter has already
        // resumed.
        std::thread([signal] { signal->send(); }).join();
        EXPECT_TRUE(testsupport::waitUntil([&] { return resumed; })) << (sentFirst ? "sent first" : "sent later");
        // runTask drives the task object to its end before the next round begins.
        testsupport::runTask(std::move(waiting));
    }
}

// A waiter is parked, not polling: it resumes only when the lock is handed
// back, from the event loop, and waiters get the lock in the order they came.
TEST(AsyncMutex, WaitersTakeTurnsInArrivalOrder)
{
    AsyncMutex mutex;
    std::vector<int> order;
    // held receives the first waiter's lock, so the mutex stays held while the other two queue
    // behind it.
    auto held = std::make_shared<AsyncMutex::Lock>();
    QCoro::Task<void> first = takeTurn(mutex, order, 1, held);
    QCoro::Task<void> second = takeTurn(mutex, order, 2, nullptr);
    QCoro::Task<void> third = takeTurn(mutex, order, 3, nullptr);
    EXPECT_EQ(order, std::vector<int>{1});
    EXPECT_TRUE(mutex.isLocked());
    EXPECT_EQ(mutex.waiting(), 2);

    // Parked waiters must not advance while the lock is held, even as the loop runs.
    testsupport::processEventsFor(20ms);
    EXPECT_EQ(order, std::vector<int>{1});

    held->unlock();
    EXPECT_EQ(order, std::vector<int>{1}) << "the next waiter resumes from the event loop, not inside unlock()";
    EXPECT_TRUE(mutex.isLocked()) << "the lock passes straight to the next waiter";
    EXPECT_TRUE(testsupport::waitUntil([&] { return order.size() == 3; }));
    EXPECT_EQ(order, (std::vector<int>{1, 2, 3}));
    EXPECT_FALSE(mutex.isLocked());
    EXPECT_EQ(mutex.waiting(), 0);
}

TEST(AsyncMutex, ALockMayOutliveItsMutex)
{
    auto mutex = std::make_unique<AsyncMutex>();
    // The lock is released after its mutex is destroyed, and it must then report that it no longer
    // owns the lock.
    AsyncMutex::Lock lock = testsupport::runTask(mutex->lock());
    EXPECT_TRUE(lock.ownsLock());
    mutex.reset();
    lock.unlock();
    EXPECT_FALSE(lock.ownsLock());
}

namespace {

// Read by the detached lambda below without capturing them: after its
// suspension the lambda's own captures may only be touched if they still live.
std::weak_ptr<int> capturedProbe;
// -1 means the lambda has not yet passed its pause; 0 or 1 records whether the captured int had
// already expired.
int capturesAliveAfterPause = -1;

} // namespace

// A coroutine lambda's captures live in the lambda: the helper keeps it alive
// until the task ends, also when the task starts only after its caller returned.
TEST(DetachedTask, KeepsACoroutineLambdasCapturesAliveAcrossItsSuspensions)
{
    for (const DetachedStart start : {DetachedStart::now, DetachedStart::afterCallerReturns}) {
        SCOPED_TRACE(start == DetachedStart::now ? "now" : "after the caller returns");
        // The test drops its own shared_ptr right after starting the task, so only the lambda's
        // capture can keep the int alive across the 5 ms pause.
        auto captured = std::make_shared<int>(7);
        capturedProbe = captured;
        capturesAliveAfterPause = -1;
        CancellationToken neverCancelled;
        startDetached(
            [captured, neverCancelled]() -> QCoro::Task<void> {
                auto pause = cancellablePause(neverCancelled, 5ms);
                co_await pause;
                capturesAliveAfterPause = capturedProbe.expired() ? 0 : 1;
                if (capturesAliveAfterPause == 1)
                    EXPECT_EQ(*captured, 7);
            },
            start);
        captured.reset();
        // No pause has ended yet: the lambda is still suspended, or in the delayed mode not even
        // started.
        EXPECT_EQ(capturesAliveAfterPause, -1);
        ASSERT_TRUE(testsupport::waitUntil([&] { return capturesAliveAfterPause != -1; }));
        EXPECT_EQ(capturesAliveAfterPause, 1) << "the lambda was gone before its task ended";
        // Once the task ends, the helper releases the lambda and, with it, the captured pointer.
        EXPECT_TRUE(testsupport::waitUntil([&] { return capturedProbe.expired(); })) << "released once the task ended";
    }
}

// Started after its caller returned: a request changes nothing yet.
TEST(DetachedTask, AfterCallerReturnsBeginsFromTheEventLoop)
{
    bool began = false;
    // With afterCallerReturns, the body does not run inside startDetached; it begins only once the
    // event loop turns.
    startDetached(
        [&began]() -> QCoro::Task<void> {
            began = true;
            co_return;
        },
        DetachedStart::afterCallerReturns);
    EXPECT_FALSE(began);
    EXPECT_TRUE(testsupport::waitUntil([&] { return began; }));
}

TEST(DetachedTask, LogsAFailureThatEscapesButNotACancellation)
{
    const auto failing = [](bool cancelled) -> QCoro::Task<int> {
        if (cancelled)
            throw CancellationError();
        throw std::runtime_error("disk gone");
        // The co_return makes the lambda a coroutine, so the throws happen inside the task rather
        // than in the call that creates it.
        co_return 0;
    };
    LogCapture log;
    startDetached(failing(true));
    startDetached(failing(false));
    // The log is read right after starting, so both tasks have already run to their throw. Only
    // the ordinary failure leaves text; the cancellation leaves none.
    EXPECT_TRUE(log.contains(QStringLiteral("disk gone")));
    EXPECT_FALSE(log.contains(QStringLiteral("cancelled")));
}

TEST(PublishedValue, NewSubscriberGetsTheCurrentValueFirstUnlessItAsksForLaterOnly)
{
    PublishedValue<int> value(3);
    std::vector<int> withCurrent;
    std::vector<int> laterOnly;
    // A default subscriber gets the current value 3 at once, while WithLaterValuesOnly skips it.
    // Without a repeats setting, setting 4 twice delivers it twice.
    auto first = value.subscribe([&](int v) { withCurrent.push_back(v); });
    auto second = value.subscribe([&](int v) { laterOnly.push_back(v); }, PublishedStart::WithLaterValuesOnly);
    value.set(4);
    value.set(4);
    EXPECT_EQ(withCurrent, (std::vector<int>{3, 4, 4}));
    EXPECT_EQ(laterOnly, (std::vector<int>{4, 4}));
}

TEST(PublishedValue, SkipRepeatsLeavesOutValuesEqualToTheCurrentOne)
{
    // With Skip, a value equal to the current one is not delivered, but going back to an earlier
    // value (0.4 after 0.7) is. The initial 0.0 still arrives on subscribing.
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
    // Self is subscribed first and cancels other while 1 is being delivered, so other never gets 1
    // and counts only the 0 it received on subscribing. After self's own cancel, 2 reaches
    // neither.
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
    // A post from a worker thread is delivered through the main thread's event loop. The second
    // post is still queued when the value is destroyed, so it is dropped and last stays at 5.
    std::thread([&] { value->post(5); }).join();
    EXPECT_TRUE(testsupport::waitUntil([&] { return last == 5; }));
    EXPECT_EQ(delivered, QCoreApplication::instance()->thread());

    std::thread([&] { value->post(6); }).join();
    value.reset();
    testsupport::processEventsFor(20ms);
    EXPECT_EQ(last, 5);
}
