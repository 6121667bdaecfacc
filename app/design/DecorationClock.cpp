#include "design/DecorationClock.h"

#include "design/WindowRenderer.h"

#include <QMetaMethod>
#include <QQuickWindow>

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

void DecorationClock::followRendererOf(QQuickWindow* window)
{
    // Told on the window's render thread, where its graphics context is current.
    connect(
        window, &QQuickWindow::sceneGraphInitialized, this,
        [this, window] {
            const bool software = windowrenderer::drawsOnTheProcessor(window);
            QMetaObject::invokeMethod(this, [this, software] { setDrawnBySoftware(software); }, Qt::QueuedConnection);
        },
        Qt::DirectConnection);
}

void DecorationClock::setDrawnBySoftware(bool software)
{
    const int interval = 1000 / (software ? softwareTicksPerSecond : ticksPerSecond);
    if (m_timer.interval() != interval)
        m_timer.setInterval(interval);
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
