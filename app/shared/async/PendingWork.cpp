#include "shared/async/PendingWork.h"

PendingWork::Ticket::~Ticket()
{
    if (!m_work)
        return;
    // Told under the lock: once it is released, the waiting owner may be
    // gone, and nothing of it is touched again here.
    std::lock_guard lock(m_work->m_mutex);
    --m_work->m_out;
    m_work->m_allBack.notify_all();
}

PendingWork::~PendingWork()
{
    std::unique_lock lock(m_mutex);
    m_allBack.wait(lock, [this] { return m_out == 0; });
}

PendingWork::Ticket PendingWork::begin()
{
    std::lock_guard lock(m_mutex);
    ++m_out;
    return Ticket(this);
}
