/*
 * Measures the default route's throughput by sampling its byte counters once a second while
 * active. The rate is the counter growth divided by the time between samples, taken from the
 * injected clock. Each sample stores the interface name, counters and time for the next one, and a
 * rate appears only when two successive samples came from the same interface. `changed` fires only
 * when the name or the rate differs.
 */
#include "popover/MenuPopoverNetworkCardViewModel.h"

#include <cmath>

MenuPopoverNetworkCardViewModel::MenuPopoverNetworkCardViewModel(
    std::shared_ptr<const platform::NetworkInterfaceReader> reader, std::function<Clock::time_point()> now,
    QObject* parent)
    : QObject(parent)
    , m_reader(std::move(reader))
    , m_now(std::move(now))
{
    // The timer runs only between `setActive(true)` and `setActive(false)`.
    m_timer.setInterval(std::chrono::seconds(1));
    connect(&m_timer, &QTimer::timeout, this, &MenuPopoverNetworkCardViewModel::sample);
}

QString MenuPopoverNetworkCardViewModel::rateText() const
{
    return m_rate ? QString::number(*m_rate) : QStringLiteral("…");
}

std::optional<int64_t> MenuPopoverNetworkCardViewModel::rate(platform::NetworkByteCounters before,
                                                             platform::NetworkByteCounters after, double seconds)
{
    // Rejecting counters that shrank also keeps the unsigned subtractions below from wrapping
    // around.
    if (seconds <= 0 || after.received < before.received || after.sent < before.sent)
        return std::nullopt;
    // For example, 125,000 bytes received and none sent over 1 s gives 1,000,000 bits, and
    // 1,000,000 ÷ 1000 ÷ 1 = 1000 kilobits a second.
    const double bits = double((after.received - before.received) + (after.sent - before.sent)) * 8.0;
    return int64_t(std::llround(bits / 1000.0 / seconds));
}

void MenuPopoverNetworkCardViewModel::sample()
{
    const auto interfaceName = m_reader->defaultRouteInterface();
    // With no default interface there are no counters, the name becomes empty and the rate none.
    const auto counters = interfaceName ? m_reader->readByteCounters(*interfaceName) : std::nullopt;
    const auto now = m_now();
    const QString name = interfaceName.value_or(QString());
    std::optional<int64_t> rate;
    // Counters of another interface (the route moved) say nothing about this one.
    if (counters && m_previous && name == m_interfaceName)
        rate = MenuPopoverNetworkCardViewModel::rate(*m_previous, *counters,
                                                     std::chrono::duration<double>(now - m_previousTime).count());
    // Compared before the fields are overwritten, so a route change alone still notifies.
    const bool moved = name != m_interfaceName || rate != m_rate;
    m_interfaceName = name;
    m_previous = counters;
    m_previousTime = now;
    m_rate = rate;
    if (moved)
        Q_EMIT changed();
}

void MenuPopoverNetworkCardViewModel::setActive(bool active)
{
    if (active == m_timer.isActive())
        return;
    if (active) {
        // Samples at once so a reopened card updates without waiting a full second.
        sample();
        m_timer.start();
    } else {
        // The last counters stay: the first figure after a pause is the
        // rate over the pause, so a reopened card has a figure at once.
        m_timer.stop();
    }
}
