#pragma once

#include "platform/NetworkInterfaceReader.h"

#include <QObject>
#include <QTimer>
#include <QtQml/qqmlregistration.h>

#include <chrono>
#include <functional>
#include <memory>
#include <optional>

// The dashboard's network card: the default route's interface and how fast
// it moves data, in kilobits a second over the last interval. Samples only
// while the dashboard shows.
class MenuPopoverNetworkCardViewModel : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Made by the popover")

    // "wlp2s0"; empty while offline.
    Q_PROPERTY(QString interfaceName READ interfaceName NOTIFY changed)
    // Whole kilobits a second, "…" before the second reading and while offline.
    Q_PROPERTY(QString rateText READ rateText NOTIFY changed)

public:
    using Clock = std::chrono::steady_clock;

    MenuPopoverNetworkCardViewModel(std::shared_ptr<const platform::NetworkInterfaceReader> reader,
                                    std::function<Clock::time_point()> now = &Clock::now, QObject* parent = nullptr);

    const QString& interfaceName() const { return m_interfaceName; }
    QString rateText() const;
    std::optional<int64_t> kilobitsPerSecond() const { return m_rate; }

    // Takes a reading (the timer's work).
    void sample();
    // Samples every second while active; the first sample after a pause
    // measures over the pause.
    Q_INVOKABLE void setActive(bool active);
    bool isActive() const { return m_timer.isActive(); }

    // (Δreceived + Δsent) × 8 ÷ 1000 ÷ seconds, rounded; none for counters
    // that went backwards (the interface restarted) or no time passed.
    static std::optional<int64_t> rate(platform::NetworkByteCounters before, platform::NetworkByteCounters after,
                                       double seconds);

Q_SIGNALS:
    void changed();

private:
    std::shared_ptr<const platform::NetworkInterfaceReader> m_reader;
    std::function<Clock::time_point()> m_now;
    QString m_interfaceName;
    std::optional<platform::NetworkByteCounters> m_previous;
    Clock::time_point m_previousTime;
    std::optional<int64_t> m_rate;
    QTimer m_timer;
};
