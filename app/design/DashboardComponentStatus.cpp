#include "design/DashboardComponentStatus.h"

#include <QString>

DashboardComponentStatus::Value DashboardComponentStatus::ofDiskHealth(const std::string& smartStatus)
{
    const QString text = QString::fromStdString(smartStatus).toLower();
    if (text == QLatin1String("verified"))
        return Good;
    if (text == QLatin1String("warning"))
        return Warning;
    if (text == QLatin1String("failing") || text == QLatin1String("fatal"))
        return Critical;
    return NotAvailable;
}
