#pragma once

#include <QObject>
#include <QTimer>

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
    // Ticks a second: half the clip's 24 pictures, so the clip shows every
    // other picture evenly, and a spinner still reads as turning.
    static constexpr int ticksPerSecond = 12;

    // The application's clock.
    static DecorationClock& shared();

    explicit DecorationClock(QObject* parent = nullptr);

    bool isTicking() const { return m_timer.isActive(); }

signals:
    // Time for every moving decoration to take its next step.
    void ticked();

protected:
    void connectNotify(const QMetaMethod& signal) override;

private:
    bool hasListeners() const;
    void tick();

    QTimer m_timer;
};
