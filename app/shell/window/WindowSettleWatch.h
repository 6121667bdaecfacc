#pragma once

#include <QDeadlineTimer>
#include <QMetaObject>

#include <chrono>

class QQuickItem;
class QQuickWindow;

// Tells when a window has settled: it has drawn, nothing of it is still
// being made (a component incubating for an asynchronous loader, a loader or
// a picture still loading), and it has drawn nothing new for the quiet time.
// A window that draws nothing for a while is not settled by that alone: on a
// slow or busy machine a page can take longer to make than the quiet time,
// and nothing is drawn while it is made.
class WindowSettleWatch {
public:
    explicit WindowSettleWatch(QQuickWindow& window,
                               std::chrono::milliseconds quietTime = std::chrono::milliseconds(800));
    ~WindowSettleWatch();
    WindowSettleWatch(const WindowSettleWatch&) = delete;
    WindowSettleWatch& operator=(const WindowSettleWatch&) = delete;

    bool isMakingContent() const;
    // It has drawn and nothing of it is still being made.
    bool hasMadeItsContent() const;
    bool hasSettled() const;

    // Each runs the events until its state holds (true) or `bound` has
    // passed (false).
    bool waitUntilContentMade(std::chrono::milliseconds bound);
    bool waitUntilSettled(std::chrono::milliseconds bound);

private:
    static bool isLoading(const QQuickItem& item);
    template<typename State>
    bool runEventsUntil(State state, std::chrono::milliseconds bound);

    QQuickWindow& m_window;
    const std::chrono::milliseconds m_quietTime;
    QDeadlineTimer m_quiet;
    bool m_hasDrawn = false;
    QMetaObject::Connection m_frames;
};
