#pragma once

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
// with `stop` or destruction.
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
        const unsigned count = 2 * std::max(1u, std::thread::hardware_concurrency());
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

private:
    std::atomic<bool> m_stopping{false};
    std::vector<std::thread> m_threads;
};
