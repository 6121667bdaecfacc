/*
 * Converts Date to and from the clock types and QDateTime by way of Unix seconds, shifting by
 * referenceDateUnixSeconds, and codes it in JSON as its seconds since the reference date.
 */
#include "shared/model/Date.h"

#include "shared/model/JsonCoding.h"

#include <QDateTime>

#include <cmath>

Date Date::now()
{
    return fromSystemTime(std::chrono::system_clock::now());
}

Date Date::fromSystemTime(std::chrono::system_clock::time_point time)
{
    // A double count of seconds keeps the sub-second part: 1.5 s after the Unix epoch gives
    // -978307198.5.
    const auto sinceEpoch = std::chrono::duration<double>(time.time_since_epoch());
    return fromUnixSeconds(sinceEpoch.count());
}

std::chrono::system_clock::time_point Date::toSystemTime() const
{
    const auto sinceEpoch = std::chrono::duration<double>(unixSeconds());
    // duration_cast truncates toward zero to the clock's own tick, so a round trip can lose what
    // lies below it.
    return std::chrono::system_clock::time_point(
        std::chrono::duration_cast<std::chrono::system_clock::duration>(sinceEpoch));
}

Date Date::fromQDateTime(const QDateTime& dateTime)
{
    if (!dateTime.isValid())
        return Date();
    return fromUnixSeconds(static_cast<double>(dateTime.toMSecsSinceEpoch()) / 1000.0);
}

QDateTime Date::toQDateTime() const
{
    // Rounded to the nearest millisecond: 0.0004 s past a whole second is dropped, 0.0006 s
    // becomes 1 ms.
    const auto milliseconds = static_cast<qint64>(std::llround(unixSeconds() * 1000.0));
    return QDateTime::fromMSecsSinceEpoch(milliseconds, Qt::UTC);
}

void to_json(nlohmann::json& json, const Date& date)
{
    json = date.secondsSinceReferenceDate();
}

void from_json(const nlohmann::json& json, Date& date)
{
    double seconds = 0;
    jsoncoding::readValue(json, seconds);
    date = Date(seconds);
}
