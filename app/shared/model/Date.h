#pragma once

#include <nlohmann/json_fwd.hpp>

#include <chrono>
#include <compare>

class QDateTime;

// A point in time as the stored records keep it: seconds (with fraction) since
// the reference date 2001-01-01 00:00:00 UTC. Keeping the very double that was
// read makes every write-read round trip exact. JSON: a plain number.
class Date {
public:
    // Seconds from the Unix epoch to the reference date.
    static constexpr double referenceDateUnixSeconds = 978307200.0;

    constexpr Date() = default;
    constexpr explicit Date(double secondsSinceReferenceDate) : m_seconds(secondsSinceReferenceDate) {}

    static Date now();
    static constexpr Date fromSecondsSinceReferenceDate(double seconds) { return Date(seconds); }
    static constexpr Date fromUnixSeconds(double seconds) { return Date(seconds - referenceDateUnixSeconds); }
    static Date fromSystemTime(std::chrono::system_clock::time_point time);
    // An invalid QDateTime gives the reference date.
    static Date fromQDateTime(const QDateTime& dateTime);

    constexpr double secondsSinceReferenceDate() const { return m_seconds; }
    constexpr double unixSeconds() const { return m_seconds + referenceDateUnixSeconds; }
    std::chrono::system_clock::time_point toSystemTime() const;
    // In UTC, to the millisecond (QDateTime's own resolution).
    QDateTime toQDateTime() const;

    // Seconds from `other` to this date: positive when this one is later.
    constexpr double secondsSince(Date other) const { return m_seconds - other.m_seconds; }
    constexpr Date addingSeconds(double seconds) const { return Date(m_seconds + seconds); }

    constexpr auto operator<=>(const Date&) const = default;

private:
    double m_seconds = 0.0;
};

void to_json(nlohmann::json& json, const Date& date);
void from_json(const nlohmann::json& json, Date& date);
