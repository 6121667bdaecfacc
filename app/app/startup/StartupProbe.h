#pragma once

#include <QObject>


class QQuickWindow;

// For the start-up benchmark: when VURUVIZID_STARTUP_PROBE names a file, the
// moment the window was first exposed (mapped) is appended to it as
// "map <ns>", and each frame it draws in its first seconds as "frame <ns>",
// in CLOCK_MONOTONIC nanoseconds, the clock the benchmark reads before it
// starts the process. The first frame is when the window first shows; the
// last is when it has settled (content loaded, animations over). Without the
// variable nothing is watched. The bare window of the benchmark uses the same
// probe, so both sides are measured alike. VURUVIZID_STARTUP_PROBE_SECONDS
// lengthens the recording, for the benchmark that counts the frames of a
// whole scan. The popover's window, once opened, writes its frames to the
// same file: the window benchmark waits for them to settle before it
// measures the popover open, and counts them.
class StartupProbe : public QObject {
    Q_OBJECT

public:
    // Watches `window` when the variable is set; owned by the window.
    static void watch(QQuickWindow* window);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    StartupProbe(QQuickWindow* window, QString file);
    void record(const char* moment, qint64 nanoseconds);
    static qint64 now();

    const QString m_file;
    bool m_mapped = false;
    // Frames are recorded up to this moment (CLOCK_MONOTONIC nanoseconds).
    qint64 m_recordUntil;
};
