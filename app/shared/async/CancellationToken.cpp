/*
 * Implements the shared cancel flag and its callback list. Copies of a token share one State;
 * cancel() sets the atomic flag once under the mutex and runs the callbacks it took out, and
 * onCancel() either files a callback under a fresh id or runs it at once when the flag is already
 * set. A registration holds only a weak reference and the id, so dropping it erases its callback
 * while the state lives and does nothing after.
 */
#include "shared/async/CancellationToken.h"

#include "shared/async/CancellationError.h"

#include <atomic>
#include <map>
#include <mutex>
#include <vector>

struct CancellationToken::State {
    std::atomic<bool> cancelled{false};
    std::mutex mutex;
    unsigned long long nextId = 1;
    std::map<unsigned long long, std::function<void()>> callbacks;
};

CancellationToken::CancellationToken()
    : m_state(std::make_shared<State>())
{
}

void CancellationToken::cancel() const
{
    std::map<unsigned long long, std::function<void()>> callbacks;
    {
        std::lock_guard lock(m_state->mutex);
        // exchange returns the old value, so only the first cancel() takes the callbacks; any
        // later call returns with nothing to run.
        if (m_state->cancelled.exchange(true))
            return;
        callbacks.swap(m_state->callbacks);
    }
    // Outside the lock: a callback may register or drop registrations itself.
    for (auto& [id, callback] : callbacks)
        callback();
}

bool CancellationToken::isCancelled() const
{
    return m_state->cancelled.load();
}

void CancellationToken::throwIfCancelled() const
{
    if (isCancelled())
        throw CancellationError();
}

CancellationRegistration CancellationToken::onCancel(std::function<void()> callback) const
{
    {
        std::lock_guard lock(m_state->mutex);
        // Checked under the mutex cancel() holds, so a callback is either in the map before the
        // swap and run there, or run below.
        if (!m_state->cancelled.load()) {
            const auto id = m_state->nextId++;
            m_state->callbacks.emplace(id, std::move(callback));
            return CancellationRegistration(m_state, id);
        }
    }
    // The registration returned is empty, so resetting it does nothing.
    callback();
    return {};
}

CancellationRegistration::CancellationRegistration(std::weak_ptr<CancellationToken::State> state,
                                                   unsigned long long id)
    : m_state(std::move(state))
    , m_id(id)
{
}

CancellationRegistration::CancellationRegistration(CancellationRegistration&& other) noexcept
    : m_state(std::move(other.m_state))
    , m_id(other.m_id)
{
    // Ids start at 1, so 0 never names a callback.
    other.m_id = 0;
}

CancellationRegistration& CancellationRegistration::operator=(CancellationRegistration&& other) noexcept
{
    if (this != &other) {
        reset();
        m_state = std::move(other.m_state);
        m_id = other.m_id;
        other.m_id = 0;
    }
    return *this;
}

CancellationRegistration::~CancellationRegistration()
{
    reset();
}

void CancellationRegistration::reset()
{
    if (auto state = m_state.lock()) {
        std::lock_guard lock(state->mutex);
        state->callbacks.erase(m_id);
    }
    m_state.reset();
    m_id = 0;
}
