#pragma once

#include <algorithm>
#include <atomic>
#include <thread>
#include <vector>

// Makes this test process a CPU-heavy process while it spins. The heavy-process
// rule counts a process's share of the whole machine (its processor time over
// the sampling window, divided by the number of processors) against 30 %, so
// one busy thread, or a busy single-threaded child, is 12.5 % on an
// eight-processor machine and never listed. Two threads per processor keep
// this process well above the threshold even while other work loads the
// machine. Spinning starts with `start` and ends with `stop` or destruction.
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
