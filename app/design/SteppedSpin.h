#pragma once

#include "design/DecorationClock.h"

#include <QElapsedTimer>
#include <QObject>
#include <QPointer>
#include <QQuickItem>
#include <QQuickWindow>
#include <QtQml/qqmlregistration.h>

// Turns an item round without end, in steps on the decoration clock, and only
// while the item can be seen: a decorative spinner. An animator draws as many
// frames as the display takes, and with no vertical sync (virtual machines,
// remote desktops, a virtual display) that is as many as the processor can
// make, each one redrawing the whole window; on the shared clock the spinner
// steps in the frames the window draws for its other decorations anyway. The
// turning stops while the item, one of its ancestors or its window is hidden
// (a page kept alive off screen, a closed popover, a main window left for the
// tray) and goes on from where it stood.
class SteppedSpin : public QObject {
    Q_OBJECT
    QML_ELEMENT

    // The item turned, through its rotation (degrees).
    Q_PROPERTY(QQuickItem* target READ target WRITE setTarget NOTIFY targetChanged)
    // Whether the item is to turn; it turns only while it is shown as well.
    Q_PROPERTY(bool spinning READ spinning WRITE setSpinning NOTIFY spinningChanged)
    // Seconds per turn; above zero.
    Q_PROPERTY(double period READ period WRITE setPeriod NOTIFY periodChanged)
    // True while steps are being taken: spinning, and the target shown.
    Q_PROPERTY(bool isRunning READ isRunning NOTIFY isRunningChanged)

public:
    // The most steps a second: the clock's ticks. A spinner reads as turning
    // well below the display's rate; each step costs one frame of the window.
    static constexpr int stepsPerSecond = DecorationClock::ticksPerSecond;

    explicit SteppedSpin(QObject* parent = nullptr);

    QQuickItem* target() const { return m_target; }
    void setTarget(QQuickItem* target);
    bool spinning() const { return m_spinning; }
    void setSpinning(bool spinning);
    double period() const { return m_period; }
    void setPeriod(double period);
    bool isRunning() const { return bool(m_ticks); }

    // Whether `item` can be seen: it and its ancestors visible, in a window
    // that is shown and not minimised.
    static bool isShown(const QQuickItem* item);

signals:
    void targetChanged();
    void spinningChanged();
    void periodChanged();
    void isRunningChanged();

private:
    void followWindow(QQuickWindow* window);
    void updateRunning();
    void step();

    QPointer<QQuickItem> m_target;
    QPointer<QQuickWindow> m_window;
    QMetaObject::Connection m_windowVisibility;
    // To the decoration clock, while steps are being taken.
    QMetaObject::Connection m_ticks;
    // Time since the last step, so the speed holds when a step comes late.
    QElapsedTimer m_sinceStep;
    bool m_spinning = false;
    double m_period = 1;
};
