#pragma once

#include <condition_variable>
#include <mutex>

// Counts the work an object has running on other threads that still uses it
// (its members, its `this`), so that the object's end waits for that work
// instead of leaving it a dangling object: a walk that empties a folder
// is not stopped half way, and its owner may go meanwhile.
//
// Declare it as the owner's last member, so it is destroyed, and waits,
// first. Take a ticket on the owner's thread as the work is handed over and
// keep it in the work (captured by the lambda given to runInThreadPool): the
// work's end on its thread gives it back.
class PendingWork {
public:
    class Ticket {
    public:
        Ticket(Ticket&& other) noexcept : m_work(other.m_work) { other.m_work = nullptr; }
        Ticket& operator=(Ticket&&) = delete;
        Ticket(const Ticket&) = delete;
        ~Ticket();

    private:
        friend class PendingWork;
        explicit Ticket(PendingWork* work) : m_work(work) {}
        PendingWork* m_work;
    };

    PendingWork() = default;
    PendingWork(const PendingWork&) = delete;
    PendingWork& operator=(const PendingWork&) = delete;
    // Waits for every ticket to come back.
    ~PendingWork();

    Ticket begin();

private:
    std::mutex m_mutex;
    std::condition_variable m_allBack;
    int m_out = 0;
};
