/*
 * Implements RAMReport's empty value, its JSON coding and the relative-time wording for the last
 * purge date. relativeTimeText picks the first unit, from years down to seconds, that the interval
 * fills at least once. It floors the interval to a whole count of that unit and fills the
 * translated past or future pattern for that count. lastPurgeRelativeText only adds the no-date
 * case. JSON carries all ten figures every time and the three purge members only when set.
 */
#include "shared/model/RAMReport.h"

#include "shared/model/JsonCoding.h"

#include <QCoreApplication>

#include <cmath>

const RAMReport& RAMReport::empty()
{
    // A default-built report: every figure 0 and no purge members. It is made once and shared by
    // reference.
    static const RAMReport emptyReport;
    return emptyReport;
}

std::optional<QString> RAMReport::lastPurgeRelativeText(Date now) const
{
    if (!lastPurgeDate)
        return std::nullopt;
    // `now` comes from the caller (by default Date::now()), which lets the wording be computed
    // against a fixed time.
    return relativeTimeText(*lastPurgeDate, now);
}

namespace {

// One row of the wording table: the unit's length in seconds and its four untranslated patterns.
// The direction and whether the count is exactly 1 decide which pattern is used. Months count as
// 30 days and years as 365.
struct Unit {
    double seconds;
    const char* pastOne;
    const char* pastMany;
    const char* futureOne;
    const char* futureMany;
};

// Largest unit first; each applies once the interval reaches one whole unit.
constexpr Unit units[] = {
    {365.0 * 86400, QT_TRANSLATE_NOOP("RelativeTime", "%1 year ago"), QT_TRANSLATE_NOOP("RelativeTime", "%1 years ago"),
     QT_TRANSLATE_NOOP("RelativeTime", "in %1 year"), QT_TRANSLATE_NOOP("RelativeTime", "in %1 years")},
    {30.0 * 86400, QT_TRANSLATE_NOOP("RelativeTime", "%1 month ago"),
     QT_TRANSLATE_NOOP("RelativeTime", "%1 months ago"), QT_TRANSLATE_NOOP("RelativeTime", "in %1 month"),
     QT_TRANSLATE_NOOP("RelativeTime", "in %1 months")},
    {7.0 * 86400, QT_TRANSLATE_NOOP("RelativeTime", "%1 week ago"), QT_TRANSLATE_NOOP("RelativeTime", "%1 weeks ago"),
     QT_TRANSLATE_NOOP("RelativeTime", "in %1 week"), QT_TRANSLATE_NOOP("RelativeTime", "in %1 weeks")},
    {86400.0, QT_TRANSLATE_NOOP("RelativeTime", "%1 day ago"), QT_TRANSLATE_NOOP("RelativeTime", "%1 days ago"),
     QT_TRANSLATE_NOOP("RelativeTime", "in %1 day"), QT_TRANSLATE_NOOP("RelativeTime", "in %1 days")},
    {3600.0, QT_TRANSLATE_NOOP("RelativeTime", "%1 hour ago"), QT_TRANSLATE_NOOP("RelativeTime", "%1 hours ago"),
     QT_TRANSLATE_NOOP("RelativeTime", "in %1 hour"), QT_TRANSLATE_NOOP("RelativeTime", "in %1 hours")},
    {60.0, QT_TRANSLATE_NOOP("RelativeTime", "%1 minute ago"), QT_TRANSLATE_NOOP("RelativeTime", "%1 minutes ago"),
     QT_TRANSLATE_NOOP("RelativeTime", "in %1 minute"), QT_TRANSLATE_NOOP("RelativeTime", "in %1 minutes")},
    {1.0, QT_TRANSLATE_NOOP("RelativeTime", "%1 second ago"), QT_TRANSLATE_NOOP("RelativeTime", "%1 seconds ago"),
     QT_TRANSLATE_NOOP("RelativeTime", "in %1 second"), QT_TRANSLATE_NOOP("RelativeTime", "in %1 seconds")},
};

} // namespace

QString relativeTimeText(Date date, Date now)
{
    // A negative interval selects the past ("ago") patterns; zero and positive intervals select
    // the future ("in") ones.
    const double interval = date.secondsSince(now);
    const bool past = interval < 0;
    // A NaN or infinite interval counts as 0. For example, -inf gives "0 seconds ago" and NaN,
    // which is not below 0, gives "in 0 seconds".
    const double magnitude = std::isfinite(interval) ? std::fabs(interval) : 0.0;
    // The fallback when no unit fits, so any interval under one second reads as a count of 0
    // seconds.
    const Unit* chosen = &units[std::size(units) - 1];
    // The first unit, from the largest down, that fits at least once wins. For example, 5400 s
    // fails years through days, matches hours (3600) and gives floor(1.5) = 1, so "1 hour ago"
    // when past.
    for (const auto& unit : units) {
        if (magnitude >= unit.seconds) {
            chosen = &unit;
            break;
        }
    }
    // The floor drops the remainder, so 119 s reads as 1 minute. The cap at 1e15 keeps a huge
    // finite interval from overflowing long long in the cast.
    const auto count = static_cast<long long>(std::min(std::floor(magnitude / chosen->seconds), 1e15));
    // Only a count of exactly 1 takes the singular form; 0 and every larger count take the plural.
    const char* pattern = past ? (count == 1 ? chosen->pastOne : chosen->pastMany)
                               : (count == 1 ? chosen->futureOne : chosen->futureMany);
    // The table only marked the patterns for extraction. They are translated here in the same
    // "RelativeTime" context, and %1 is filled with the count.
    return QCoreApplication::translate("RelativeTime", pattern).arg(count);
}

void to_json(nlohmann::json& json, const RAMReport& report)
{
    json = nlohmann::json{{"free", report.free},
                          {"active", report.active},
                          {"inactive", report.inactive},
                          {"wired", report.wired},
                          {"compressed", report.compressed},
                          {"total", report.total},
                          {"used", report.used},
                          {"swapUsed", report.swapUsed},
                          {"pressure", report.pressure},
                          {"reclaimable", report.reclaimable}};
    // The purge members are written only when set, which matches from_json reading them as
    // optional.
    jsoncoding::putOptional(json, "freed", report.freed);
    jsoncoding::putOptional(json, "lastPurgeDate", report.lastPurgeDate);
    jsoncoding::putOptional(json, "wasSkipped", report.wasSkipped);
}

void from_json(const nlohmann::json& json, RAMReport& report)
{
    using jsoncoding::required;
    jsoncoding::expectObject(json);
    RAMReport decoded;
    // All ten figures are required; a missing or mistyped one fails the read before `report` is
    // touched.
    decoded.free = required<std::uint64_t>(json, "free");
    decoded.active = required<std::uint64_t>(json, "active");
    decoded.inactive = required<std::uint64_t>(json, "inactive");
    decoded.wired = required<std::uint64_t>(json, "wired");
    decoded.compressed = required<std::uint64_t>(json, "compressed");
    decoded.total = required<std::uint64_t>(json, "total");
    decoded.used = required<std::uint64_t>(json, "used");
    decoded.swapUsed = required<std::uint64_t>(json, "swapUsed");
    decoded.pressure = required<double>(json, "pressure");
    decoded.reclaimable = required<std::uint64_t>(json, "reclaimable");
    decoded.freed = jsoncoding::optional<std::uint64_t>(json, "freed");
    decoded.lastPurgeDate = jsoncoding::optional<Date>(json, "lastPurgeDate");
    decoded.wasSkipped = jsoncoding::optional<bool>(json, "wasSkipped");
    // Assigned last, so a read that throws leaves `report` as it was.
    report = decoded;
}
