/*
 * Grades every thermal zone under <sysRoot>/class/thermal on each call, with nothing cached, and
 * returns the hottest grade. Each zone's temperature is compared with the lowest passive and
 * lowest hot-or-critical trip points found among its trip_point files. A zone whose temperature
 * cannot be read counts as nominal, and so does a machine with no zones.
 */
#include "platform/ThermalStateReader.h"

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

std::optional<int64_t> readMillidegrees(const QString& path)
{
    const auto line = readFirstLine(path);
    return line ? parseSigned(*line) : std::nullopt;
}

// The lowest trip of each kind: the zone reaches a grade at its first trip.
TripPoints readTripPoints(const QDir& zone)
{
    TripPoints trips;
    // Listed again at every call.
    const QStringList typeFiles = zone.entryList({QStringLiteral("trip_point_*_type")}, QDir::Files);
    for (const QString& typeFile : typeFiles) {
        const auto type = readFirstLine(zone.filePath(typeFile));
        QString temperatureFile = typeFile;
        temperatureFile.replace(QStringLiteral("_type"), QStringLiteral("_temp"));
        // The type file trip_point_N_type is paired with trip_point_N_temp.
        const auto temperature = readMillidegrees(zone.filePath(temperatureFile));
        // Pairs that cannot be read, and trips at zero or below, are dropped.
        if (!type || !temperature || *temperature <= 0)
            continue;
        const QByteArray kind = type->trimmed();
        std::optional<int64_t>* slot = nullptr;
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

ThermalState gradeZone(const QDir& zone)
{
    const auto temperature = readMillidegrees(zone.filePath(QStringLiteral("temp")));
    // An unreadable zone can therefore never raise the result.
    if (!temperature)
        return ThermalState::nominal;
    const TripPoints trips = readTripPoints(zone);
    // Critical is tested first, so a zone past both trips grades critical.
    if (trips.hotOrCritical && *temperature >= *trips.hotOrCritical)
        return ThermalState::critical;
    if (trips.passive && *temperature >= *trips.passive)
        return ThermalState::serious;
    // Example: with a passive trip at 90000, readings from 80000 to 89999 grade fair.
    if (trips.passive && *temperature >= *trips.passive - ThermalStateReader::kFairMarginMillidegrees)
        return ThermalState::fair;
    return ThermalState::nominal;
}

} // namespace

ThermalStateReader::ThermalStateReader(QString sysRoot)
    : m_sysRoot(std::move(sysRoot))
{
}

ThermalState ThermalStateReader::read() const
{
    const QDir thermal(m_sysRoot + QStringLiteral("/class/thermal"));
    const QStringList zones = thermal.entryList({QStringLiteral("thermal_zone*")},
                                                QDir::Dirs | QDir::NoDotAndDotDot | QDir::System);
    ThermalState hottest = ThermalState::nominal;
    // max follows the enum's declared order, starting from nominal.
    for (const QString& zone : zones)
        hottest = std::max(hottest, gradeZone(QDir(thermal.filePath(zone))));
    return hottest;
}

} // namespace platform
