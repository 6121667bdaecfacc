#include "shared/async/CancellablePause.h"

#include <QCoreApplication>
#include <QPointer>
#include <QTimer>

#include <coroutine>
#include <memory>

namespace {

// Shared between the timer, the cancel callback and the awaiting coroutine:
// whichever of the first two comes first resumes the coroutine, once.
struct PauseState {
    std::coroutine_handle<> waiter;
    bool resumed = false;
    bool cancelledEarly = false;
    QPointer<QTimer> timer;
    CancellationRegistration registration;

    ~PauseState()
    {
        if (timer)
            timer->deleteLater();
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
    }

    bool await_ready() const { return m_token.isCancelled() || m_duration.count() <= 0; }

    void await_suspend(std::coroutine_handle<> waiter)
    {
        m_state->waiter = waiter;
        std::weak_ptr<PauseState> weakState = m_state;

        auto* timer = new QTimer();
        timer->setSingleShot(true);
        QObject::connect(timer, &QTimer::timeout, timer, [weakState] {
            if (auto state = weakState.lock())
                state->wake(false);
        });
        m_state->timer = timer;
        timer->start(m_duration);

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
