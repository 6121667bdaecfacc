/*
 * Finds the first system battery under the power_supply class folder and turns its sysfs
 * attributes into BatteryValues. readBatteryValues walks the supplies in name order,
 * isSystemBattery filters them by type and scope, and readSupply reads one family of capacities
 * plus the cycle count, status and temperature. If any attribute is missing or does not parse, the
 * whole reading is none rather than partial.
 */
#include "platform/SysfsBatteryReader.h"

#include "platform/ProcFiles.h"

#include <QDir>
#include <QFileInfo>

#include <cstdint>

namespace platform {
namespace {

std::optional<QByteArray> attribute(const QString& folder, const char* name)
{
    // Surrounding whitespace is trimmed so that comparisons with words such as "Battery" or
    // "Charging" match exactly.
    auto line = readFirstLine(folder + QLatin1Char('/') + QLatin1String(name));
    if (line)
        *line = line->trimmed();
    return line;
}

std::optional<int64_t> integerAttribute(const QString& folder, const char* name)
{
    const auto text = attribute(folder, name);
    // Gives none both when the file cannot be read and when its text is not a number; callers
    // cannot tell the two apart.
    return text ? parseSigned(*text) : std::nullopt;
}

bool isSystemBattery(const QString& folder)
{
    // A missing type reads as none, which never equals "Battery", so that supply is skipped. A
    // missing scope passes: only an explicit "Device" excludes a supply.
    if (attribute(folder, "type") != QByteArray("Battery"))
        return false;
    return attribute(folder, "scope") != QByteArray("Device");
}

} // namespace

int64_t SysfsBatteryReader::decikelvinFromDecicelsius(int64_t decicelsius)
{
    constexpr int64_t above = 2732;
    constexpr int64_t below = 2731;
    // Only the non-negative side can overflow when 2732 is added, so it saturates at INT64_MAX.
    // Adding 2731 to a negative value cannot overflow.
    if (decicelsius >= 0)
        return decicelsius > INT64_MAX - above ? INT64_MAX : decicelsius + above;
    return decicelsius + below;
}

SysfsBatteryReader::SysfsBatteryReader(QString sysRoot)
    : m_sysRoot(std::move(sysRoot))
{
}

std::optional<BatteryValues> SysfsBatteryReader::readBatteryValues() const
{
    const QDir supplies(m_sysRoot + QStringLiteral("/class/power_supply"));
    // Name order makes the choice stable when several supplies qualify.
    const QStringList names = supplies.entryList(QDir::Dirs | QDir::NoDotAndDotDot | QDir::System,
                                                 QDir::Name);
    for (const QString& name : names) {
        const QString folder = supplies.filePath(name);
        // The first qualifying supply decides. If its attributes are incomplete, the result is
        // none and later batteries are not tried.
        if (isSystemBattery(folder))
            return readSupply(folder);
    }
    return std::nullopt;
}

std::optional<BatteryValues> SysfsBatteryReader::readSupply(const QString& folder) const
{
    // Drivers report either charge (µAh) or energy (µWh); the three capacities
    // must come from one family so their ratio means something.
    const bool reportsCharge = QFileInfo::exists(folder + QStringLiteral("/charge_full"));
    // The family is chosen by whether charge_full exists. If neither family exists, the energy
    // names are used, their reads fail and the result is none.
    const char* full = reportsCharge ? "charge_full" : "energy_full";
    const char* fullDesign = reportsCharge ? "charge_full_design" : "energy_full_design";
    const char* now = reportsCharge ? "charge_now" : "energy_now";

    const auto cycleCount = integerAttribute(folder, "cycle_count");
    const auto rawMaxCapacity = integerAttribute(folder, full);
    const auto designCapacity = integerAttribute(folder, fullDesign);
    const auto currentCapacity = integerAttribute(folder, now);
    const auto status = attribute(folder, "status");
    const auto temperature = integerAttribute(folder, "temp");
    if (!cycleCount || !rawMaxCapacity || !designCapacity || !currentCapacity || !status || !temperature)
        return std::nullopt;
    // Only the exact status "Charging" counts; "Full", "Discharging" and any other word give
    // false.
    return BatteryValues{
        .cycleCount = *cycleCount,
        .designCycleCount = kDesignCycleCount,
        .rawMaxCapacity = *rawMaxCapacity,
        .designCapacity = *designCapacity,
        .currentCapacity = *currentCapacity,
        .isCharging = *status == "Charging",
        .temperature = decikelvinFromDecicelsius(*temperature),
    };
}

} // namespace platform
