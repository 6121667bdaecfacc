#pragma once

#include <atomic>
#include <coroutine>
#include <memory>

class QSocketNotifier;

namespace platform {

// Tells the thread that waits for work on another thread that the work is
// done, through an eventfd the waiting thread's event loop watches.
//
// The working thread writes its outcome, then send(); the waiting thread
// resumes only after it has seen the flag set, so the outcome reaches it
// ordered by the flag's release and acquire, which ThreadSanitizer sees (a
// Qt future's or queued event's hand-over lies in the distribution's Qt,
// which it cannot see).
class WorkDoneSignal {
public:
    // Throws std::system_error when no descriptor is left for the eventfd.
    WorkDoneSignal();
    ~WorkDoneSignal();

    WorkDoneSignal(const WorkDoneSignal&) = delete;
    WorkDoneSignal& operator=(const WorkDoneSignal&) = delete;

    // On the working thread, after its last write of the outcome.
    void send() noexcept;
    bool sent() const noexcept { return m_sent.load(std::memory_order_acquire); }

    int descriptor() const { return m_descriptor; }
    // Empties the eventfd's count, so its loop stops reporting it readable.
    void drain() const noexcept;

private:
    const int m_descriptor;
    std::atomic<bool> m_sent{false};
};

// Awaited (as a named local) by a coroutine on a thread with an event loop:
// resumes it on that thread once the signal was sent. Destroyed with a
// coroutine that is destroyed while it waits, it stops watching; the signal
// stays valid for the working thread, which shares it.
class WorkDoneWait {
public:
    explicit WorkDoneWait(std::shared_ptr<WorkDoneSignal> signal);
    ~WorkDoneWait();

    WorkDoneWait(const WorkDoneWait&) = delete;
    WorkDoneWait& operator=(const WorkDoneWait&) = delete;

    // What co_await uses: a plain pointer to this wait, as g++ 12 may copy
    // or destroy twice what a co_await expression makes.
    struct Awaiter {
        WorkDoneWait* wait;
        bool await_ready() const noexcept { return wait->m_signal->sent(); }
        void await_suspend(std::coroutine_handle<> waiting) const { wait->suspend(waiting); }
        void await_resume() const noexcept {}
    };
    Awaiter operator co_await() & { return Awaiter{this}; }

private:
    void suspend(std::coroutine_handle<> waiting);
    void onReadable();

    std::shared_ptr<WorkDoneSignal> m_signal;
    std::coroutine_handle<> m_waiting;
    QSocketNotifier* m_watch = nullptr;
};

} // namespace platform
