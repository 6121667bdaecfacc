/*
 * Maps a disk's SMART status text and a battery reading verdict onto the statuses shown on the
 * result cards.
 */
#include "design/DashboardComponentStatus.h"

#include <QString>

DashboardComponentStatus::Value DashboardComponentStatus::ofDiskHealth(const std::string& smartStatus)
{
    // Lower-casing makes the match case-insensitive, so "Verified" and "VERIFIED" are both Good.
    const QString text = QString::fromStdString(smartStatus).toLower();
    if (text == QLatin1String("verified"))
        return Good;
    if (text == QLatin1String("warning"))
        return Warning;
    if (text == QLatin1String("failing") || text == QLatin1String("fatal"))
        return Critical;
    return NotAvailable;
}

DashboardComponentStatus::Value DashboardComponentStatus::ofBatteryReading(BatteryReadingVerdict verdict)
{
    switch (verdict) {
    case BatteryReadingVerdict::critical: return Critical;
    case BatteryReadingVerdict::warning: return Warning;
    case BatteryReadingVerdict::good: return Good;
    // An explicit notAvailable and any value outside the enum both give NotAvailable.
    case BatteryReadingVerdict::notAvailable: break;
    }
    return NotAvailable;
}
