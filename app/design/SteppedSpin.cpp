/*
 * Connects to the shared DecorationClock only while spinning is set and the target is shown.
 * updateRunning makes that choice alone and is rerun when the target's visibility, its window, the
 * window's visibility or spinning changes. Each tick adds the rotation due for the time since the
 * last step.
 */
#include "design/SteppedSpin.h"

#include <cmath>

SteppedSpin::SteppedSpin(QObject* parent)
    : QObject(parent)
{
}

void SteppedSpin::setTarget(QQuickItem* target)
{
    if (m_target == target)
        return;
    // The old target's signals must stop driving this spinner.
    if (m_target)
        disconnect(m_target, nullptr, this, nullptr);
    m_target = target;
    if (m_target) {
        // visibleChanged tells of the item's effective visibility, which an
        // ancestor's changes too.
        connect(m_target, &QQuickItem::visibleChanged, this, &SteppedSpin::updateRunning);
        connect(m_target, &QQuickItem::windowChanged, this, &SteppedSpin::followWindow);
    }
    // A null target also goes through here, so the window is dropped and steps stop.
    followWindow(m_target ? m_target->window() : nullptr);
    emit targetChanged();
}

void SteppedSpin::setSpinning(bool spinning)
{
    if (m_spinning == spinning)
        return;
    m_spinning = spinning;
    updateRunning();
    emit spinningChanged();
}

void SteppedSpin::setPeriod(double period)
{
    // The negated test rejects NaN as well as zero and negatives; a zero period would divide by
    // zero in step.
    if (m_period == period || !(period > 0))
        return;
    m_period = period;
    emit periodChanged();
}

bool SteppedSpin::isShown(const QQuickItem* item)
{
    const QQuickWindow* window = item ? item->window() : nullptr;
    return window && item->isVisible() && window->isVisible() && window->visibility() != QWindow::Minimized;
}

void SteppedSpin::followWindow(QQuickWindow* window)
{
    if (m_window != window) {
        disconnect(m_windowVisibility);
        m_window = window;
        if (m_window)
            m_windowVisibility = connect(m_window, &QWindow::visibilityChanged, this, &SteppedSpin::updateRunning);
    }
    updateRunning();
}

void SteppedSpin::updateRunning()
{
    const bool run = m_spinning && isShown(m_target);
    if (run == isRunning())
        return;
    if (run) {
        // The timer restarts on resuming, so time spent hidden does not turn the item in one jump.
        m_sinceStep.start();
        m_ticks = connect(&DecorationClock::shared(), &DecorationClock::ticked, this, &SteppedSpin::step);
    } else {
        disconnect(m_ticks);
        m_ticks = {};
    }
    emit isRunningChanged();
}

void SteppedSpin::step()
{
    if (!m_target)
        return;
    // With a period of 2 s and 50 ms since the last step, the item turns 360 × 50 / 2000 = 9
    // degrees.
    const double degrees = 360.0 * double(m_sinceStep.restart()) / (m_period * 1000.0);
    // fmod keeps the stored rotation from growing past 360 turn after turn.
    m_target->setRotation(std::fmod(m_target->rotation() + degrees, 360.0));
}
