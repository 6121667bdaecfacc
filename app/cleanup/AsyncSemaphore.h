#pragma once

#include <QObject>

#include <coroutine>
#include <deque>
#include <mutex>

// A counting semaphore for coroutines of one thread (the thread that built it):
// wait() takes a permit or suspends the coroutine until signal() hands one over.
// Nothing polls: a released permit goes straight to the oldest waiter, which is
// resumed through the event loop.
class AsyncSemaphore {
public:
    explicit AsyncSemaphore(int permits);
    AsyncSemaphore(const AsyncSemaphore&) = delete;
    AsyncSemaphore& operator=(const AsyncSemaphore&) = delete;

    class Awaiter {
    public:
        explicit Awaiter(AsyncSemaphore& semaphore) : m_semaphore(semaphore) {}
        bool await_ready() const noexcept { return false; }
        bool await_suspend(std::coroutine_handle<> waiter);
        void await_resume() const noexcept {}

    private:
        AsyncSemaphore& m_semaphore;
    };

    // co_await semaphore.wait(): returns once a permit is held.
    Awaiter wait() { return Awaiter(*this); }
    // Gives one permit back (to a waiter when there is one).
    void signal();

    int permits() const;
    int waiting() const;

private:
    mutable std::mutex m_mutex;
    int m_permits;
    std::deque<std::coroutine_handle<>> m_waiters;
    QObject m_context;  // resumptions are queued to this object's thread
};
