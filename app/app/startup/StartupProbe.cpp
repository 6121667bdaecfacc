#include "app/startup/StartupProbe.h"

#include <QEvent>
#include <QFile>
#include <QQuickWindow>

#include <ctime>

void StartupProbe::watch(QQuickWindow* window)
{
    const QString file = qEnvironmentVariable("VURUVIZID_STARTUP_PROBE");
    if (file.isEmpty() || !window)
        return;
    new StartupProbe(window, file);
}

namespace {
// Long enough for the content to load and the first animations to end.
constexpr qint64 defaultRecordingSeconds = 15;

qint64 recordingNanoseconds()
{
    bool valid = false;
    const qint64 seconds = qEnvironmentVariableIntValue("VURUVIZID_STARTUP_PROBE_SECONDS", &valid);
    return (valid && seconds > 0 ? seconds : defaultRecordingSeconds) * 1'000'000'000;
}
} // namespace

StartupProbe::StartupProbe(QQuickWindow* window, QString file)
    : QObject(window)
    , m_file(std::move(file))
    , m_recordUntil(now() + recordingNanoseconds())
{
    window->installEventFilter(this);
    // Swapped on the render thread: the moment is taken there, not when the
    // main thread gets round to a queued call.
    connect(
        window, &QQuickWindow::frameSwapped, this,
        [this] {
            const qint64 moment = now();
            if (moment <= m_recordUntil)
                record("frame", moment);
        },
        Qt::DirectConnection);
}

bool StartupProbe::eventFilter(QObject* watched, QEvent* event)
{
    if (!m_mapped && event->type() == QEvent::Expose && static_cast<QWindow*>(watched)->isExposed()) {
        m_mapped = true;
        record("map", now());
    }
    return false;
}

qint64 StartupProbe::now()
{
    timespec moment{};
    clock_gettime(CLOCK_MONOTONIC, &moment);
    return qint64(moment.tv_sec) * 1'000'000'000 + moment.tv_nsec;
}

void StartupProbe::record(const char* moment, qint64 nanoseconds)
{
    QFile out(m_file);
    if (out.open(QIODevice::Append | QIODevice::Text))
        out.write(QByteArray(moment) + ' ' + QByteArray::number(nanoseconds) + '\n');
}
