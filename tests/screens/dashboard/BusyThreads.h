#pragma once

#include <sched.h>

#include <algorithm>
#include <atomic>
#include <thread>
#include <vector>

// Makes this test process a CPU-heavy process while it spins. A process is
// heavy once it keeps at least one whole processor busy, whatever the number
// of processors or the ones this process may run on (taskset -c 0,1), so one
// busy thread would do on an idle machine. Several threads keep this process
// above one processor while other work loads the machine: the scheduler
// shares the processors out by thread. Spinning starts with `start` and ends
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
        m_threads.clear();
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
    std::atomic<bool> m_stopping{false};
    std::vector<std::thread> m_threads;
};
