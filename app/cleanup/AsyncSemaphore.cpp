#include "cleanup/AsyncSemaphore.h"

#include <QMetaObject>

AsyncSemaphore::AsyncSemaphore(int permits)
    : m_permits(permits)
{
}

bool AsyncSemaphore::Awaiter::await_suspend(std::coroutine_handle<> waiter)
{
    const std::lock_guard lock(m_semaphore.m_mutex);
    if (m_semaphore.m_permits > 0) {
        --m_semaphore.m_permits;
        return false;  // took a permit: continue without suspending
    }
    m_semaphore.m_waiters.push_back(waiter);
    return true;
}

void AsyncSemaphore::signal()
{
    std::coroutine_handle<> next;
    {
        const std::lock_guard lock(m_mutex);
        if (m_waiters.empty()) {
            ++m_permits;
            return;
        }
        next = m_waiters.front();
        m_waiters.pop_front();
    }
    // The permit passes to the waiter; it resumes from the event loop, never
    // inside the signalling code.
    QMetaObject::invokeMethod(&m_context, [next] { next.resume(); }, Qt::QueuedConnection);
}

int AsyncSemaphore::permits() const
{
    const std::lock_guard lock(m_mutex);
    return m_permits;
}

int AsyncSemaphore::waiting() const
{
    const std::lock_guard lock(m_mutex);
    return int(m_waiters.size());
}
