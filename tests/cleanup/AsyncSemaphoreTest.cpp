/*
 * Checks that an AsyncSemaphore holding one permit lets the first waiting coroutine through at
 * once and parks later ones without polling. Each signalled permit then goes to the earliest
 * parked coroutine. permits() and waiting() are read before and after to show both the count and
 * the queue.
 */
#include "cleanup/AsyncSemaphore.h"

#include "support/QtTestLoop.h"

#include <gtest/gtest.h>

#include <QCoroTask>

#include <vector>

namespace {

QCoro::Task<void> holdPermit(AsyncSemaphore& semaphore, std::vector<int>& order, int id)
{
    AsyncSemaphore::Awaiter permit = semaphore.wait();
    co_await permit;
    order.push_back(id);
}

// A waiter is parked, not polling: it resumes only when a permit is handed
// back, and waiters resume in the order they came.
TEST(AsyncSemaphoreTest, WaitersSuspendUntilAPermitIsHandedBackInArrivalOrder)
{
    AsyncSemaphore semaphore(1);
    std::vector<int> order;
    QCoro::Task<void> first = holdPermit(semaphore, order, 1);
    QCoro::Task<void> second = holdPermit(semaphore, order, 2);
    QCoro::Task<void> third = holdPermit(semaphore, order, 3);
    // Each task runs up to its first suspension as soon as it is made, so id 1 took the only
    // permit and ids 2 and 3 are queued.
    EXPECT_EQ(order, std::vector<int>{1});
    EXPECT_EQ(semaphore.permits(), 0);
    EXPECT_EQ(semaphore.waiting(), 2);

    testsupport::processEventsFor(std::chrono::milliseconds(20));
    EXPECT_EQ(order, std::vector<int>{1});

    semaphore.signal();
    EXPECT_TRUE(testsupport::waitUntil([&] { return order.size() == 2; }));
    semaphore.signal();
    EXPECT_TRUE(testsupport::waitUntil([&] { return order.size() == 3; }));
    EXPECT_EQ(order, (std::vector<int>{1, 2, 3}));
    // With nobody left waiting, this third signal goes back into the count, bringing it to 1
    // again.
    semaphore.signal();
    EXPECT_EQ(semaphore.permits(), 1);
    EXPECT_EQ(semaphore.waiting(), 0);
}

} // namespace
