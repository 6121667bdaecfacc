/*
 * Runs queued jobs on POSIX threads created only as work arrives. start() appends a job under the
 * mutex and may add a thread. Each thread loops in serve(), taking jobs from the front of the
 * queue and running them with the lock released. The mutex guards the queue, the thread list and
 * both counters; m_jobQueued wakes threads for work or stopping, and m_allDone wakes waitForDone.
 */
#include "WorkerPool.h"

#include <algorithm>
#include <cstring>
#include <system_error>
#include <thread>

namespace platform {

// A maximum below 1 becomes 1, so a hardware_concurrency of 0 still gives one thread.
WorkerPool::WorkerPool(int maxThreads, std::string name, std::size_t stackBytes)
    : m_maxThreads(std::max(1, maxThreads))
    , m_name(std::move(name))
    , m_stackBytes(stackBytes)
{
}

WorkerPool::~WorkerPool()
{
    // Draining first means that, once m_stopping is set, every thread wakes to an empty queue and
    // returns.
    waitForDone();
    std::vector<pthread_t> threads;
    {
        std::lock_guard lock(m_mutex);
        m_stopping = true;
        threads.swap(m_threads);
    }
    m_jobQueued.notify_all();
    for (pthread_t thread : threads)
        pthread_join(thread, nullptr);
}

WorkerPool& WorkerPool::shared()
{
    static WorkerPool pool(static_cast<int>(std::thread::hardware_concurrency()), "Worker");
    return pool;
}

void WorkerPool::start(std::unique_ptr<Job> job)
{
    {
        std::lock_guard lock(m_mutex);
        // A thread is added when idle threads cannot cover the queued jobs. With 1 idle and 1
        // queued, the new job gets a new thread if below the maximum; with 2 idle and 1 queued it
        // does not.
        if (m_idleThreads <= static_cast<int>(m_queue.size()) && static_cast<int>(m_threads.size()) < m_maxThreads)
            addThread();
        m_queue.push_back(std::move(job));
    }
    m_jobQueued.notify_one();
}

void WorkerPool::waitForDone()
{
    std::unique_lock lock(m_mutex);
    m_allDone.wait(lock, [this] { return m_queue.empty() && m_runningJobs == 0; });
}

void WorkerPool::addThread()
{
    pthread_attr_t attributes;
    pthread_attr_init(&attributes);
    if (m_stackBytes != 0)
        pthread_attr_setstacksize(&attributes, m_stackBytes);
    pthread_t thread;
    const int failure = pthread_create(&thread, &attributes, &WorkerPool::serveThread, this);
    pthread_attr_destroy(&attributes);
    // A failed start is ignored while another thread exists, which will reach the queued job
    // later.
    if (failure != 0) {
        // The threads already started serve the queue; without any, the job
        // would wait for ever.
        if (m_threads.empty())
            throw std::system_error(failure, std::generic_category(), "cannot start a worker thread");
        return;
    }
    if (!m_name.empty())
        pthread_setname_np(thread, m_name.substr(0, 15).c_str());
    m_threads.push_back(thread);
}

void* WorkerPool::serveThread(void* pool)
{
    static_cast<WorkerPool*>(pool)->serve();
    return nullptr;
}

void WorkerPool::serve()
{
    std::unique_lock lock(m_mutex);
    for (;;) {
        ++m_idleThreads;
        // A thread counts as idle only while it waits, which is what start() weighs against the
        // queue.
        m_jobQueued.wait(lock, [this] { return !m_queue.empty() || m_stopping; });
        --m_idleThreads;
        // Woken with an empty queue means stopping; while jobs are queued they are still taken
        // first.
        if (m_queue.empty())
            return;
        std::unique_ptr<Job> job = std::move(m_queue.front());
        m_queue.pop_front();
        ++m_runningJobs;
        lock.unlock();
        job->run();
        // What the job holds goes on its own thread, before the pool counts
        // it done.
        job.reset();
        lock.lock();
        --m_runningJobs;
        if (m_queue.empty() && m_runningJobs == 0)
            m_allDone.notify_all();
    }
}

} // namespace platform
