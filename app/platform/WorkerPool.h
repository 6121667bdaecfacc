#pragma once

#include <condition_variable>
#include <cstddef>
#include <deque>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include <pthread.h>

namespace platform {

// Threads of the application's own for work that leaves the Qt thread
// (runInThreadPool), on POSIX threads and the standard library's locks.
//
// Qt comes from the distribution, built without ThreadSanitizer: the queue,
// the wait conditions and the futures of its pool order their threads in code
// the checker cannot see, so every piece of work looked unordered with the
// thread that posted it. Here a job crosses to its thread under a std::mutex,
// which the checker sees whole.
//
// Threads start as work arrives, up to the pool's maximum, and stay until the
// pool goes; the destructor lets every queued job run first. Neither it nor
// waitForDone may be called from one of the pool's own jobs, which would wait
// for itself.
class WorkerPool {
public:
    // One piece of work; run() must not throw (the pool ends the process, as
    // for an escaped exception on any thread).
    class Job {
    public:
        virtual ~Job() = default;
        virtual void run() noexcept = 0;
    };

    // `name` names the threads (cut to the system's 15 characters);
    // `stackBytes` of 0 keeps the system's stack size.
    explicit WorkerPool(int maxThreads, std::string name = {}, std::size_t stackBytes = 0);
    ~WorkerPool();

    WorkerPool(const WorkerPool&) = delete;
    WorkerPool& operator=(const WorkerPool&) = delete;

    // The pool work goes to unless it names one: a thread per processor.
    static WorkerPool& shared();

    void start(std::unique_ptr<Job> job);
    // Returns once no job is queued or running.
    void waitForDone();

    int maxThreads() const { return m_maxThreads; }

private:
    static void* serveThread(void* pool);
    void serve();
    // Under m_mutex.
    void addThread();

    const int m_maxThreads;
    const std::string m_name;
    const std::size_t m_stackBytes;

    std::mutex m_mutex;
    std::condition_variable m_jobQueued;
    std::condition_variable m_allDone;
    std::deque<std::unique_ptr<Job>> m_queue;
    std::vector<pthread_t> m_threads;
    int m_idleThreads = 0;
    int m_runningJobs = 0;
    bool m_stopping = false;
};

} // namespace platform
