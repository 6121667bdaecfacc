#include "design/DecorationClock.h"

#include <QMetaMethod>

DecorationClock& DecorationClock::shared()
{
    static DecorationClock* clock = new DecorationClock();
    return *clock;
}

DecorationClock::DecorationClock(QObject* parent)
    : QObject(parent)
{
    m_timer.setInterval(1000 / ticksPerSecond);
    m_timer.setTimerType(Qt::PreciseTimer);
    connect(&m_timer, &QTimer::timeout, this, &DecorationClock::tick);
}

bool DecorationClock::hasListeners() const
{
    static const QMetaMethod tickedSignal = QMetaMethod::fromSignal(&DecorationClock::ticked);
    return isSignalConnected(tickedSignal);
}

void DecorationClock::connectNotify(const QMetaMethod& signal)
{
    if (signal == QMetaMethod::fromSignal(&DecorationClock::ticked) && !m_timer.isActive())
        m_timer.start();
}

void DecorationClock::tick()
{
    // Stopped here, not as the last listener leaves: Qt tells of a
    // disconnection with the sender's connection lock held, and asking
    // whether anything is still connected there deadlocks.
    if (!hasListeners()) {
        m_timer.stop();
        return;
    }
    emit ticked();
}
