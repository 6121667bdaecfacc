#pragma once

#include "platform/CPUTicks.h"
#include "platform/HostStatisticsReader.h"

#include <QObject>
#include <QTimer>
#include <QUuid>
#include <QtQml/qqmlregistration.h>

#include <chrono>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

// A short history of how the processors' time divides into system and user
// time: one point a second over the last `window`, for the CPU page's chart.
// The application makes one at start and samples for its whole life, so the
// chart has history whenever the page opens. Reads the tick counters itself.
// Main thread.
class CPUHistoryStore : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("The application makes the one store")

    // Number of points held; changes with every point added or trimmed.
    Q_PROPERTY(int pointCount READ pointCount NOTIFY pointsChanged)

public:
    using Clock = std::chrono::system_clock;
    using TickSource = std::function<std::optional<platform::CPUTicks>()>;

    struct CPUPoint {
        QUuid id;
        Clock::time_point time;
        int system = 0; // percent 0…100
        int user = 0;   // percent 0…100
    };

    enum Series { SystemSeries, UserSeries };
    Q_ENUM(Series)

    // Reads the machine's counters and the wall clock.
    explicit CPUHistoryStore(std::chrono::seconds window, QObject* parent = nullptr);
    CPUHistoryStore(std::chrono::seconds window, TickSource ticks, std::function<Clock::time_point()> now,
                    QObject* parent = nullptr);
    ~CPUHistoryStore() override;

    // Samples at once and then one second after each sample ends; a second
    // call while sampling starts nothing.
    void start();
    // Stops sampling; the points and the previous reading stay, so a later
    // start() continues the history.
    void stop();
    bool isSampling() const { return m_sampling; }

    // One sample: the first reading (and one without any tick since the
    // previous) adds no point.
    void sample();

    const std::vector<CPUPoint>& points() const { return m_points; }
    int pointCount() const { return int(m_points.size()); }

    // The chart's line for a series as an SVG path in a box of width × height:
    // x from `window` ago (left) to now (right), y from 0 % (bottom) to 100 %
    // (top), smoothed through every point. Empty without points.
    Q_INVOKABLE QString chartPath(CPUHistoryStore::Series series, double width, double height) const;

Q_SIGNALS:
    void pointsChanged();

private:
    void scheduleNext();

    std::chrono::seconds m_window;
    TickSource m_ticks;
    std::function<Clock::time_point()> m_now;
    std::vector<CPUPoint> m_points;
    std::optional<platform::CPUTicks> m_previousLoad;
    QTimer m_timer;
    bool m_sampling = false;
};
