#pragma once

#include <QCoroTask>

#include <coroutine>
#include <deque>
#include <memory>

// A lock that coroutines of the main thread hold across co_await, which a
// std::mutex cannot do on one thread: operations that must not overlap (two
// passes of one engine, a pass and the engine's re-initialisation) take turns.
//
//     AsyncMutex::Lock lock = co_await m_engineMutex.lock();   // suspends, never blocks
//     ...                                                       // awaits freely
//     // unlocked when `lock` goes, or by lock.unlock()
//
// Waiters get the lock in the order they asked for it. A released lock passes
// straight to the oldest waiter, which resumes from the event loop, never
// inside the code that released it. A Lock may outlive its mutex.
class AsyncMutex {
    struct State;

public:
    // Holds the mutex until destroyed, moved from or unlocked.
    class [[nodiscard]] Lock {
    public:
        Lock() = default;
        Lock(Lock&& other) noexcept;
        Lock& operator=(Lock&& other) noexcept;
        Lock(const Lock&) = delete;
        Lock& operator=(const Lock&) = delete;
        ~Lock();

        void unlock();
        bool ownsLock() const { return static_cast<bool>(m_state); }

    private:
        friend class AsyncMutex;
        explicit Lock(std::shared_ptr<State> state);
        std::shared_ptr<State> m_state;
    };

    AsyncMutex();
    AsyncMutex(const AsyncMutex&) = delete;
    AsyncMutex& operator=(const AsyncMutex&) = delete;

    // Resumes once the caller holds the mutex.
    QCoro::Task<Lock> lock();

    bool isLocked() const;
    int waiting() const;

private:
    struct State {
        bool locked = false;
        std::deque<std::coroutine_handle<>> waiters;
    };
    struct Acquire;

    std::shared_ptr<State> m_state;
};
