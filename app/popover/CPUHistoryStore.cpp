/*
 * Samples the processors' tick counters once a second through a single-shot timer that is rearmed
 * after each sample. It turns the change since the previous reading into system and user
 * percentages and appends a timestamped point, then drops points older than the window. The tick
 * source and the clock are injected, so the short constructor only binds them to the machine's
 * reader and the system clock.
 */
#include "popover/CPUHistoryStore.h"

#include "platform/ProcHostStatisticsReader.h"

#include <algorithm>
#include <cmath>

namespace {

// Rounds to the nearest whole percent; for example, 3 ticks of 8 gives 37.5, which rounds to 38.
// The caller guarantees a non-zero total.
int clampedPercent(uint32_t part, uint32_t total)
{
    const double percent = std::round(double(part) / double(total) * 100.0);
    return int(std::clamp(percent, 0.0, 100.0));
}

} // namespace

// The reader sits in a shared_ptr captured by the lambda, so the copyable std::function keeps it
// alive for the store's life.
CPUHistoryStore::CPUHistoryStore(std::chrono::seconds window, QObject* parent)
    : CPUHistoryStore(
          window,
          [reader = std::make_shared<platform::ProcHostStatisticsReader>()] { return reader->readCPUTicks(); },
          &Clock::now, parent)
{
}

CPUHistoryStore::CPUHistoryStore(std::chrono::seconds window, TickSource ticks, std::function<Clock::time_point()> now,
                                 QObject* parent)
    : QObject(parent)
    , m_window(window)
    , m_ticks(std::move(ticks))
    , m_now(std::move(now))
{
    m_timer.setSingleShot(true);
    m_timer.setTimerType(Qt::PreciseTimer);
    connect(&m_timer, &QTimer::timeout, this, [this] {
        sample();
        scheduleNext();
    });
}

CPUHistoryStore::~CPUHistoryStore() = default;

void CPUHistoryStore::start()
{
    if (m_sampling)
        return;
    m_sampling = true;
    sample();
    scheduleNext();
}

void CPUHistoryStore::stop()
{
    m_sampling = false;
    m_timer.stop();
}

void CPUHistoryStore::scheduleNext()
{
    if (m_sampling)
        m_timer.start(std::chrono::seconds(1));
}

void CPUHistoryStore::sample()
{
    const auto current = m_ticks();
    if (!current)
        return;
    if (!m_previousLoad) {
        m_previousLoad = current;
        return;
    }
    // Unsigned 32-bit differences: a counter that wrapped still gives its
    // small true delta.
    const uint32_t user = current->user - m_previousLoad->user;
    // For example, a previous reading of 4294967290 and a current one of 5 give a delta of 11.
    const uint32_t system = current->system - m_previousLoad->system;
    const uint32_t idle = current->idle - m_previousLoad->idle;
    const uint32_t nice = current->nice - m_previousLoad->nice;
    const uint32_t total = user + system + idle + nice;
    // The reading is kept even when no tick passed, so the next delta starts from it.
    m_previousLoad = current;
    if (total == 0)
        return;

    const auto now = m_now();
    m_points.push_back({QUuid::createUuid(), now, clampedPercent(system, total), clampedPercent(user, total)});
    Q_EMIT pointsChanged();
    // A point exactly `window` old stays.
    const auto oldest = now - m_window;
    const auto before = m_points.size();
    std::erase_if(m_points, [oldest](const CPUPoint& point) { return point.time < oldest; });
    if (m_points.size() != before)
        Q_EMIT pointsChanged();
}
