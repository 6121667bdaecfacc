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

std::optional<int64_t> readMillidegrees(const QString& path)
{
    const auto line = readFirstLine(path);
    return line ? parseSigned(*line) : std::nullopt;
}

// The lowest trip of each kind: the zone reaches a grade at its first trip.
TripPoints readTripPoints(const QDir& zone)
{
    TripPoints trips;
    const QStringList typeFiles = zone.entryList({QStringLiteral("trip_point_*_type")}, QDir::Files);
    for (const QString& typeFile : typeFiles) {
        const auto type = readFirstLine(zone.filePath(typeFile));
        QString temperatureFile = typeFile;
        temperatureFile.replace(QStringLiteral("_type"), QStringLiteral("_temp"));
        const auto temperature = readMillidegrees(zone.filePath(temperatureFile));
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

// None when the zone's temperature cannot be read.
std::optional<ThermalState> gradeZone(const QDir& zone)
{
    const auto temperature = readMillidegrees(zone.filePath(QStringLiteral("temp")));
    if (!temperature)
        return std::nullopt;
    const TripPoints trips = readTripPoints(zone);
    if (trips.hotOrCritical && *temperature >= *trips.hotOrCritical)
        return ThermalState::critical;
    if (trips.passive && *temperature >= *trips.passive)
        return ThermalState::serious;
    if (trips.passive && *temperature >= *trips.passive - SysfsThermalStateReader::kFairMarginMillidegrees)
        return ThermalState::fair;
    return ThermalState::nominal;
}

} // namespace

SysfsThermalStateReader::SysfsThermalStateReader(QString sysRoot)
    : m_sysRoot(std::move(sysRoot))
{
}

std::optional<ThermalState> SysfsThermalStateReader::readThermalState() const
{
    const QDir thermal(m_sysRoot + QStringLiteral("/class/thermal"));
    const QStringList zones = thermal.entryList({QStringLiteral("thermal_zone*")},
                                                QDir::Dirs | QDir::NoDotAndDotDot | QDir::System);
    std::optional<ThermalState> hottest;
    for (const QString& zone : zones) {
        if (const auto grade = gradeZone(QDir(thermal.filePath(zone))))
            hottest = std::max(hottest.value_or(ThermalState::nominal), *grade);
    }
    return hottest;
}

} // namespace platform
