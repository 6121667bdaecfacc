#pragma once

#include "shared/time/TimeProviding.h"

#include <atomic>

// A clock that stands still until it is moved: for tests and for replaying a
// recorded session in the headless driver.
class ManualTimeProvider final : public TimeProviding {
public:
    explicit ManualTimeProvider(Date start = Date()) : m_seconds(start.secondsSinceReferenceDate()) {}

    Date now() const override { return Date(m_seconds.load()); }
    void set(Date date) { m_seconds.store(date.secondsSinceReferenceDate()); }
    void advance(double seconds) { m_seconds.store(m_seconds.load() + seconds); }

private:
    std::atomic<double> m_seconds;
};
