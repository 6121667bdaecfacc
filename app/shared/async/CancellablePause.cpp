#include "shared/async/CancellablePause.h"

#include <QCoreApplication>
#include <QPointer>
#include <QTimer>

#include <algorithm>
#include <coroutine>
#include <memory>

namespace {

using Clock = std::chrono::steady_clock;

// Shared between the timer, the cancel callback and the awaiting coroutine:
// whichever of the first two comes first resumes the coroutine, once.
struct PauseState {
    std::coroutine_handle<> waiter;
    Clock::time_point deadline;
    bool resumed = false;
    bool cancelledEarly = false;
    QPointer<QTimer> timer;
    CancellationRegistration registration;

    ~PauseState()
    {
        if (timer)
            timer->deleteLater();
    }

    std::chrono::milliseconds remaining() const
    {
        return std::chrono::ceil<std::chrono::milliseconds>(deadline - Clock::now());
    }

    // A timer counts whole milliseconds on a clock of its own, so the time left
    // is measured here and the timer armed again while any is: a pause never
    // ends before its time.
    void onTimeout()
    {
        const auto left = remaining();
        if (left.count() > 0)
            timer->start(left);
        else
            wake(false);
    }

    void wake(bool byCancel)
    {
        if (resumed)
            return;
        resumed = true;
        cancelledEarly = byCancel;
        if (timer) {
            timer->stop();
            timer->deleteLater();
        }
        waiter.resume();
    }
};

class PauseAwaiter {
public:
    PauseAwaiter(CancellationToken token, std::chrono::milliseconds duration)
        : m_token(std::move(token))
        , m_duration(duration)
        , m_state(std::make_shared<PauseState>())
    {
        m_state->deadline = Clock::now() + duration;
    }

    bool await_ready() const { return m_token.isCancelled() || m_duration.count() <= 0; }

    void await_suspend(std::coroutine_handle<> waiter)
    {
        m_state->waiter = waiter;
        std::weak_ptr<PauseState> weakState = m_state;

        auto* timer = new QTimer();
        timer->setSingleShot(true);
        // The default coarse timer may fire 5 % early: a 1 s pause would end
        // after about 950 ms.
        timer->setTimerType(Qt::PreciseTimer);
        QObject::connect(timer, &QTimer::timeout, timer, [weakState] {
            if (auto state = weakState.lock())
                state->onTimeout();
        });
        m_state->timer = timer;
        // Never resumed from in here: the timer fires from the event loop.
        timer->start(std::max(m_state->remaining(), std::chrono::milliseconds(1)));

        m_state->registration = m_token.onCancel([weakState] {
            // cancel() may run on any thread: resume on the main thread, later.
            QMetaObject::invokeMethod(
                QCoreApplication::instance(),
                [weakState] {
                    if (auto state = weakState.lock())
                        state->wake(true);
                },
                Qt::QueuedConnection);
        });
    }

    bool await_resume() const
    {
        if (m_duration.count() <= 0)
            return !m_token.isCancelled();
        return m_state->resumed && !m_state->cancelledEarly;
    }

private:
    CancellationToken m_token;
    std::chrono::milliseconds m_duration;
    std::shared_ptr<PauseState> m_state;
};

} // namespace

QCoro::Task<bool> cancellablePause(CancellationToken token, std::chrono::milliseconds duration)
{
    PauseAwaiter awaiter(std::move(token), duration);
    co_return co_await awaiter;
}
