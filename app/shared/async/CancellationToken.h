#pragma once

#include <functional>
#include <memory>

class CancellationRegistration;

// The one cancellation flag of a run, shared by everything that run starts.
//
// Copies share one state, so a service keeps one copy in its TaskHandle and
// hands others to the coroutines and pool workers of the run. cancel() is meant
// for the main thread; isCancelled() and throwIfCancelled() may be called from
// any thread, which is how work in the thread pool notices a cancel between
// two files. Cancellation is cooperative: nothing stops until it checks.
class CancellationToken {
public:
    // A fresh token that is not cancelled.
    CancellationToken();

    // Marks the token cancelled and runs the registered callbacks once, on the
    // calling thread. Later calls do nothing.
    void cancel() const;
    bool isCancelled() const;
    // The cancellation point: throws CancellationError once cancel() has run.
    void throwIfCancelled() const;

    // Runs `callback` when the token is cancelled (at once when it already is)
    // for as long as the returned registration lives. Used by awaitables that
    // must wake up early, such as cancellablePause().
    [[nodiscard]] CancellationRegistration onCancel(std::function<void()> callback) const;

    // Two tokens are equal when they are copies of the same run's token; this is
    // how a run that is winding down tells whether it is still the current one.
    bool operator==(const CancellationToken& other) const { return m_state == other.m_state; }

private:
    struct State;
    std::shared_ptr<State> m_state;
    friend class CancellationRegistration;
};

// Keeps a cancellation callback registered until it goes away.
class CancellationRegistration {
public:
    CancellationRegistration() = default;
    CancellationRegistration(CancellationRegistration&& other) noexcept;
    CancellationRegistration& operator=(CancellationRegistration&& other) noexcept;
    CancellationRegistration(const CancellationRegistration&) = delete;
    CancellationRegistration& operator=(const CancellationRegistration&) = delete;
    ~CancellationRegistration();

    void reset();

private:
    friend class CancellationToken;
    CancellationRegistration(std::weak_ptr<CancellationToken::State> state, unsigned long long id);

    std::weak_ptr<CancellationToken::State> m_state;
    unsigned long long m_id = 0;
};
