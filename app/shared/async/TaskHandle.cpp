/*
 * m_token holds the current run's token, and m_latest the newest run's. begin() replaces both,
 * while cancel() keeps m_token so that finish() clears it only for its own run.
 */
#include "shared/async/TaskHandle.h"

#include <utility>

CancellationToken TaskHandle::begin()
{
    m_token = CancellationToken();
    m_latest = m_token;
    return *m_token;
}

CancellationToken TaskHandle::restart()
{
    cancel();
    return begin();
}

void TaskHandle::cancel() const
{
    if (m_token)
        m_token->cancel();
}

void TaskHandle::cancelAndClear()
{
    if (auto token = std::exchange(m_token, std::nullopt))
        token->cancel();
}

void TaskHandle::finish(const CancellationToken& token)
{
    if (holds(token))
        m_token.reset();
}

void TaskHandle::clear()
{
    m_token.reset();
}
