// The test kit's stopwatch for spans a test bounds: what a busy neighbour on
// the same processor adds to a span is taken off, the work itself is not.
#include "support/LoadAdjustedStopwatch.h"

#include <gtest/gtest.h>

#include <sched.h>
#include <signal.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include <chrono>

namespace {

std::chrono::nanoseconds threadProcessorTime()
{
    timespec now{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    return std::chrono::seconds(now.tv_sec) + std::chrono::nanoseconds(now.tv_nsec);
}

// Keeps this thread's processor busy for `work` of its own time.
void burn(std::chrono::milliseconds work)
{
    const auto until = threadProcessorTime() + work;
    while (threadProcessorTime() < until) {
    }
}

TEST(LoadAdjustedStopwatch, TakesOffTheTimeABusyNeighbourHeldTheProcessor)
{
    // This thread and a child that spins share one processor.
    cpu_set_t one;
    CPU_ZERO(&one);
    CPU_SET(sched_getcpu(), &one);
    cpu_set_t before;
    ASSERT_EQ(sched_getaffinity(0, sizeof before, &before), 0);
    ASSERT_EQ(sched_setaffinity(0, sizeof one, &one), 0);
    const pid_t neighbour = fork();
    ASSERT_GE(neighbour, 0);
    if (neighbour == 0) {
        for (;;) {
        }
    }

    const auto started = std::chrono::steady_clock::now();
    const testsupport::LoadAdjustedStopwatch stopwatch;
    burn(std::chrono::milliseconds(300));
    const auto adjusted = stopwatch.elapsed();
    const auto span = std::chrono::steady_clock::now() - started;
    kill(neighbour, SIGKILL);
    waitpid(neighbour, nullptr, 0);
    sched_setaffinity(0, sizeof before, &before);

    // The neighbour took about half of the span; what is left is the work.
    EXPECT_GE(adjusted, std::chrono::milliseconds(300));
    EXPECT_LT(adjusted, span) << "the time the neighbour held the processor is taken off";
    EXPECT_LT(adjusted, std::chrono::milliseconds(300) + (span - std::chrono::milliseconds(300)) / 2)
        << "most of it";
}

} // namespace
