#pragma once

#include "performance/CPUOptimizingService.h"
#include "platform/ProcHostStatisticsReader.h"

#include <sched.h>
#include <time.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <thread>
#include <vector>

// Makes this test process a CPU-heavy process while it spins. A process is
// heavy once it keeps at least one whole processor busy, whatever the number
// of processors or the ones this process may run on (taskset -c 0,1), so one
// busy thread would do on an idle machine. Several threads keep this process
// above one processor while other work loads the machine a little: the
// scheduler shares the processors out by thread. A heavier load may hold it
// below one all the same, so a test asks what the spinning achieved before
// it expects the process listed. Spinning starts with `start` and ends
// with `stop` or destruction. The threads count the processors this process
// may run on, not the machine's: twice the machine's eight on two allowed
// processors only queued threads behind the test's own work.
class BusyThreads {
public:
    BusyThreads() = default;
    ~BusyThreads() { stop(); }
    BusyThreads(const BusyThreads&) = delete;
    BusyThreads& operator=(const BusyThreads&) = delete;

    void start()
    {
        if (!m_threads.empty())
            return;
        m_stopping = false;
        m_startedCPUTime = processCPUTime();
        m_startedAt = std::chrono::steady_clock::now();
        const unsigned count = 2 * allowedProcessors();
        for (unsigned index = 0; index < count; ++index)
            m_threads.emplace_back([this] {
                while (!m_stopping.load(std::memory_order_relaxed)) {
                }
            });
    }

    void stop()
    {
        m_stopping = true;
        for (std::thread& thread : m_threads)
            thread.join();
        if (!m_threads.empty()) {
            const std::chrono::duration<double> wall = std::chrono::steady_clock::now() - m_startedAt;
            m_processorsKeptBusy = wall.count() > 0 ? (processCPUTime() - m_startedCPUTime) / wall.count() : 0;
        }
        m_threads.clear();
    }

    // How many processors this whole process kept busy from the last start
    // to its stop: its processor time over the wall time. Other work on the
    // machine holds it below the threads' count, and may hold it below one.
    double processorsKeptBusy() const { return m_processorsKeptBusy; }

    // Whether the spinning clearly made this process heavy by the CPU
    // monitor's own rule, with a quarter to spare: a sampling window inside
    // the spinning may find a little less than the whole spinning did.
    // Below that a loaded machine may rightly leave this process unlisted.
    bool madeThisProcessClearlyHeavy(double thresholdPercent) const
    {
        const double processors = platform::ProcHostStatisticsReader().processorCount();
        return CPUOptimizingService::isHeavy(m_processorsKeptBusy / 1.25, processors, thresholdPercent);
    }

    bool isSpinning() const { return !m_threads.empty(); }
    unsigned threadCount() const { return static_cast<unsigned>(m_threads.size()); }

    // The processors the calling thread (and the threads it starts) may run on.
    static unsigned allowedProcessors()
    {
        cpu_set_t allowed;
        CPU_ZERO(&allowed);
        if (::sched_getaffinity(0, sizeof(allowed), &allowed) == 0)
            return std::max(1, CPU_COUNT(&allowed));
        return std::max(1u, std::thread::hardware_concurrency());
    }

private:
    static double processCPUTime()
    {
        timespec now{};
        ::clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &now);
        return double(now.tv_sec) + double(now.tv_nsec) / 1e9;
    }

    std::atomic<bool> m_stopping{false};
    double m_startedCPUTime = 0;
    std::chrono::steady_clock::time_point m_startedAt;
    double m_processorsKeptBusy = 0;
    std::vector<std::thread> m_threads;
};
