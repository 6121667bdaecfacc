#include "BusyThreads.h"

#include <gtest/gtest.h>

#include <sched.h>

#include <chrono>
#include <thread>

namespace {

// Started from a thread that may run on one processor only (as under
// `taskset -c 0`), the spinning threads are two, whatever the machine has,
// and they keep no more than that one processor busy.
TEST(BusyThreadsTest, SpinsTwiceTheProcessorsItMayRunOn)
{
    unsigned started = 0;
    unsigned allowed = 0;
    double keptBusy = 0;
    std::thread confined([&] {
        cpu_set_t one;
        CPU_ZERO(&one);
        CPU_SET(sched_getcpu(), &one);
        ASSERT_EQ(::sched_setaffinity(0, sizeof(one), &one), 0);
        allowed = BusyThreads::allowedProcessors();
        BusyThreads busy;
        busy.start();
        started = busy.threadCount();
        std::this_thread::sleep_for(std::chrono::milliseconds(200));
        busy.stop();
        keptBusy = busy.processorsKeptBusy();
    });
    confined.join();
    EXPECT_EQ(allowed, 1u);
    EXPECT_EQ(started, 2u);
    EXPECT_GT(keptBusy, 0.0);
    EXPECT_LE(keptBusy, 1.05);
}

} // namespace
