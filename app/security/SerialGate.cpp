/*
 * Queues each caller behind the previous turn's future and returns a turn whose release lets the
 * next waiter run.
 */
#include "security/SerialGate.h"

#include <QCoroFuture>

QCoro::Task<SerialGate::Turn> SerialGate::enter()
{
    auto promise = std::make_shared<QPromise<void>>();
    promise->start();
    QFuture<void> previous;
    {
        std::lock_guard lock(m_mutex);
        previous = std::exchange(m_last, promise->future());
    }
    if (previous.isValid() && !previous.isFinished())
        co_await previous;
    co_return Turn(std::move(promise));
}
