/*
 * Grades each thermal zone's temperature against its trip points and returns the hottest grade.
 * Between readings it caches only the zone folders and the names of their trip-point type files.
 * readThermalState lists the zones again when the listing is missing or older than
 * kListingLifetime, as measured by the injected clock, and then grades every listed zone. If any
 * zone fails, it lists once more and returns the second grading, whatever that holds. Trip-point
 * temperatures are read again at every grading.
 */
#include "platform/SysfsThermalStateReader.h"

#include "platform/ProcFiles.h"

#include <QDir>

#include <algorithm>
#include <optional>

namespace platform {
namespace {

struct TripPoints {
    std::optional<int64_t> passive;
    std::optional<int64_t> hotOrCritical;
};

// Gives none when the file cannot be read or its text is not a number.
std::optional<int64_t> readMillidegrees(const QString& path)
{
    const auto line = readFirstLine(path);
    return line ? parseSigned(*line) : std::nullopt;
}

// The lowest trip of each kind: the zone reaches a grade at its first trip.
TripPoints readTripPoints(const QDir& zone, const QStringList& typeFiles)
{
    TripPoints trips;
    for (const QString& typeFile : typeFiles) {
        const auto type = readFirstLine(zone.filePath(typeFile));
        QString temperatureFile = typeFile;
        // Each type file is paired with its temperature file by name, e.g. trip_point_0_type with
        // trip_point_0_temp.
        temperatureFile.replace(QStringLiteral("_type"), QStringLiteral("_temp"));
        const auto temperature = readMillidegrees(zone.filePath(temperatureFile));
        // A pair that cannot be read, or a trip at zero or below, is dropped. A zone whose only
        // passive trip reads 0 therefore has no passive trip.
        if (!type || !temperature || *temperature <= 0)
            continue;
        const QByteArray kind = type->trimmed();
        std::optional<int64_t>* slot = nullptr;
        // Kinds other than passive, hot and critical, such as active, are ignored.
        if (kind == "passive")
            slot = &trips.passive;
        else if (kind == "hot" || kind == "critical")
            slot = &trips.hotOrCritical;
        else
            continue;
        *slot = *slot ? std::min(**slot, *temperature) : *temperature;
    }
    return trips;
}

// None when the zone's temperature cannot be read.
std::optional<ThermalState> gradeZone(const QDir& zone, const QStringList& tripTypeFiles)
{
    // None here is what marks the listing stale in gradeListedZones.
    const auto temperature = readMillidegrees(zone.filePath(QStringLiteral("temp")));
    if (!temperature)
        return std::nullopt;
    const TripPoints trips = readTripPoints(zone, tripTypeFiles);
    // Critical is tested first. Example: with passive 90000 and hot 100000, a reading of 95000 is
    // serious, 85000 is fair (at least 80000), 79000 is nominal and 100000 is critical. A zone
    // without a passive trip never grades fair or serious.
    if (trips.hotOrCritical && *temperature >= *trips.hotOrCritical)
        return ThermalState::critical;
    if (trips.passive && *temperature >= *trips.passive)
        return ThermalState::serious;
    if (trips.passive && *temperature >= *trips.passive - SysfsThermalStateReader::kFairMarginMillidegrees)
        return ThermalState::fair;
    return ThermalState::nominal;
}

} // namespace

SysfsThermalStateReader::SysfsThermalStateReader(QString sysRoot, std::function<Clock::time_point()> now)
    : m_sysRoot(std::move(sysRoot))
    , m_now(std::move(now))
{
}

std::optional<ThermalState> SysfsThermalStateReader::readThermalState() const
{
    if (!m_listedAt || m_now() - *m_listedAt >= kListingLifetime)
        listZones();
    const Grade grade = gradeListedZones();
    if (grade.allRead)
        return grade.hottest;
    // A zone gone with its driver, or one that does not report now: the
    // listing is made again, and the zones it holds now are graded.
    listZones();
    // It is none only when no listed zone could be read, which includes a machine with no zones at
    // all.
    return gradeListedZones().hottest;
}

void SysfsThermalStateReader::listZones() const
{
    const QDir thermal(m_sysRoot + QStringLiteral("/class/thermal"));
    const QStringList zones = thermal.entryList({QStringLiteral("thermal_zone*")},
                                                QDir::Dirs | QDir::NoDotAndDotDot | QDir::System);
    // Cleared before refilling, so zones that have gone drop out.
    m_zones.clear();
    for (const QString& zone : zones) {
        const QDir folder(thermal.filePath(zone));
        // Only the trip file names are kept; their contents are read at each grading.
        m_zones.push_back({folder.path(), folder.entryList({QStringLiteral("trip_point_*_type")}, QDir::Files)});
    }
    m_listedAt = m_now();
}

SysfsThermalStateReader::Grade SysfsThermalStateReader::gradeListedZones() const
{
    Grade grade;
    for (const ListedZone& zone : m_zones) {
        if (const auto zoneGrade = gradeZone(QDir(zone.folder), zone.tripTypeFiles))
            grade.hottest = std::max(grade.hottest.value_or(ThermalState::nominal), *zoneGrade);
        else
            grade.allRead = false;
    }
    return grade;
}

} // namespace platform
