#include "BusyThreads.h"

#include <gtest/gtest.h>

#include <sched.h>

#include <thread>

namespace {

// Started from a thread that may run on one processor only (as under
// `taskset -c 0`), the spinning threads are two, whatever the machine has.
TEST(BusyThreadsTest, SpinsTwiceTheProcessorsItMayRunOn)
{
    unsigned started = 0;
    unsigned allowed = 0;
    std::thread confined([&] {
        cpu_set_t one;
        CPU_ZERO(&one);
        CPU_SET(sched_getcpu(), &one);
        ASSERT_EQ(::sched_setaffinity(0, sizeof(one), &one), 0);
        allowed = BusyThreads::allowedProcessors();
        BusyThreads busy;
        busy.start();
        started = busy.threadCount();
    });
    confined.join();
    EXPECT_EQ(allowed, 1u);
    EXPECT_EQ(started, 2u);
}

} // namespace
