/*
 * Backs the single-shot timer factory with one QTimer of the Qt event loop per timer made.
 */
#include "shell/account/SingleShotTimer.h"

#include <QTimer>

namespace {

class QtSingleShotTimer final : public SingleShotTimer {
public:
    QtSingleShotTimer()
    {
        m_timer.setSingleShot(true);
        QObject::connect(&m_timer, &QTimer::timeout, [this] {
            if (m_action)
                m_action();
        });
    }
    void start(std::chrono::milliseconds interval, std::function<void()> action) override
    {
        // Starting again replaces the action and restarts the QTimer, so an earlier pending action
        // never runs.
        m_action = std::move(action);
        m_timer.start(interval);
    }
    void stop() override { m_timer.stop(); }
    bool isActive() const override { return m_timer.isActive(); }

private:
    QTimer m_timer;
    std::function<void()> m_action;
};

} // namespace

SingleShotTimerFactory qtSingleShotTimers()
{
    return [] { return std::make_unique<QtSingleShotTimer>(); };
}
