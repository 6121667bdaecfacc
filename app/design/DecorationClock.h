#pragma once

#include <QObject>
#include <QTimer>

class QQuickWindow;

// The one clock every decorative motion of the application steps on: the
// spinners turn and the scan page's video shows its next picture on the same
// ticks, so each tick costs one frame of a window however many things move in
// it. Each clock of their own (the video's 24 pictures a second, a spinner's
// steps) made the window draw the sum of their rates, each frame redrawing
// the whole window.
//
// It ticks only while something is connected to `ticked` (one tick more after
// the last listener has gone): connect while the motion is on screen,
// disconnect when it stops. Main thread.
class DecorationClock : public QObject {
    Q_OBJECT

public:
    // Ticks a second on a graphics processor: half the clip's 24 pictures, so
    // the clip shows every other picture evenly, and a spinner still reads as
    // turning.
    static constexpr int ticksPerSecond = 12;
    // Ticks a second while a window is drawn by a software rasteriser (a
    // virtual machine, a remote desktop, a virtual display): each frame then
    // draws the whole window on the processor, so the clip shows every third
    // of its pictures, evenly, and a spinner takes larger steps.
    static constexpr int softwareTicksPerSecond = 8;

    // The application's clock.
    static DecorationClock& shared();

    explicit DecorationClock(QObject* parent = nullptr);

    bool isTicking() const { return m_timer.isActive(); }
    // The rate the clock ticks at now: one of the two above.
    int currentTicksPerSecond() const { return 1000 / m_timer.interval(); }

    // Ticks at the slower rate once `window` turns out to be drawn by a
    // software rasteriser, which is known when its scene graph is ready. Every
    // window of the process is drawn by the same renderer, so one is enough;
    // each window the application opens is followed all the same.
    void followRendererOf(QQuickWindow* window);

signals:
    // Time for every moving decoration to take its next step.
    void ticked();

protected:
    void connectNotify(const QMetaMethod& signal) override;

private:
    bool hasListeners() const;
    void setDrawnBySoftware(bool software);
    void tick();

    QTimer m_timer;
};
