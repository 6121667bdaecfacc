/*
 * Watches a QQuickWindow. Each swapped frame marks it as drawn and restarts the quiet timer. The
 * content checks read the QML engine's incubation count and walk the item tree for a Loader or
 * Image still loading. The waits run the event loop on the calling thread, so frames and loading
 * go on while they poll.
 */
#include "shell/window/WindowSettleWatch.h"

#include <QCoreApplication>
#include <QQmlEngine>
#include <QQmlIncubationController>
#include <QQuickItem>
#include <QQuickWindow>
#include <QThread>

namespace {

// The status a Loader and an Image share for "still loading".
constexpr int statusLoading = 2;

} // namespace

WindowSettleWatch::WindowSettleWatch(QQuickWindow& window, std::chrono::milliseconds quietTime)
    : m_window(window)
    , m_quietTime(quietTime)
    , m_quiet(quietTime)
{
    // The lambda captures this, so the destructor disconnects it: the watch may be destroyed
    // before the window.
    m_frames = QObject::connect(&window, &QQuickWindow::frameSwapped, &window, [this] {
        m_hasDrawn = true;
        m_quiet.setRemainingTime(m_quietTime);
    });
}

WindowSettleWatch::~WindowSettleWatch()
{
    QObject::disconnect(m_frames);
}

bool WindowSettleWatch::isMakingContent() const
{
    // An asynchronous loader's component is made a slice at a time by the
    // engine's incubation controller, which the window installs.
    if (const QQmlEngine* engine = qmlEngine(&m_window)) {
        if (const QQmlIncubationController* incubation = engine->incubationController();
            incubation && incubation->incubatingObjectCount() > 0)
            return true;
    }
    return isLoading(*m_window.contentItem());
}

bool WindowSettleWatch::isLoading(const QQuickItem& item)
{
    // Matched by class name, with the status read through the property system.
    if (item.inherits("QQuickLoader") || item.inherits("QQuickImageBase")) {
        if (item.property("status").toInt() == statusLoading)
            return true;
    }
    // Depth first; the walk stops at the first item that is still loading.
    for (const QQuickItem* child : item.childItems()) {
        if (isLoading(*child))
            return true;
    }
    return false;
}

bool WindowSettleWatch::hasMadeItsContent() const
{
    return m_hasDrawn && !isMakingContent();
}

bool WindowSettleWatch::hasSettled() const
{
    return m_quiet.hasExpired() && hasMadeItsContent();
}

bool WindowSettleWatch::waitUntilContentMade(std::chrono::milliseconds bound)
{
    return runEventsUntil([this] { return hasMadeItsContent(); }, bound);
}

bool WindowSettleWatch::waitUntilSettled(std::chrono::milliseconds bound)
{
    return runEventsUntil([this] { return hasSettled(); }, bound);
}

template<typename State>
bool WindowSettleWatch::runEventsUntil(State state, std::chrono::milliseconds bound)
{
    const QDeadlineTimer deadline(bound);
    // The state is checked before the deadline, so a zero bound still returns true when the state
    // already holds.
    while (!state()) {
        if (deadline.hasExpired())
            return false;
        // Up to 16 ms of events, then a 4 ms pause. The deadline is checked only between rounds,
        // so a wait can overrun its bound by about one round.
        QCoreApplication::processEvents(QEventLoop::AllEvents, 16);
        QThread::msleep(4);
    }
    return true;
}
