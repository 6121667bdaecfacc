#include "shared/async/AsyncMutex.h"

#include <QCoreApplication>
#include <QMetaObject>

#include <utility>

// Takes the mutex at once when it is free, or queues the coroutine.
struct AsyncMutex::Acquire {
    std::shared_ptr<State> state;

    bool await_ready() const noexcept
    {
        if (state->locked)
            return false;
        state->locked = true;
        return true;
    }
    void await_suspend(std::coroutine_handle<> waiter) { state->waiters.push_back(waiter); }
    void await_resume() const noexcept {}
};

AsyncMutex::AsyncMutex()
    : m_state(std::make_shared<State>())
{
}

QCoro::Task<AsyncMutex::Lock> AsyncMutex::lock()
{
    // A named awaiter: g++ 12 may destroy one built inside the co_await twice.
    Acquire acquire{m_state};
    co_await acquire;
    co_return Lock(std::move(acquire.state));
}

bool AsyncMutex::isLocked() const
{
    return m_state->locked;
}

int AsyncMutex::waiting() const
{
    return int(m_state->waiters.size());
}

AsyncMutex::Lock::Lock(std::shared_ptr<State> state)
    : m_state(std::move(state))
{
}

AsyncMutex::Lock::Lock(Lock&& other) noexcept
    : m_state(std::exchange(other.m_state, nullptr))
{
}

AsyncMutex::Lock& AsyncMutex::Lock::operator=(Lock&& other) noexcept
{
    if (this != &other) {
        unlock();
        m_state = std::exchange(other.m_state, nullptr);
    }
    return *this;
}

AsyncMutex::Lock::~Lock()
{
    unlock();
}

void AsyncMutex::Lock::unlock()
{
    const auto state = std::exchange(m_state, nullptr);
    if (!state)
        return;
    if (state->waiters.empty()) {
        state->locked = false;
        return;
    }
    // The mutex stays locked: it passes to the oldest waiter.
    const std::coroutine_handle<> next = state->waiters.front();
    state->waiters.pop_front();
    QMetaObject::invokeMethod(QCoreApplication::instance(), [next] { next.resume(); }, Qt::QueuedConnection);
}
