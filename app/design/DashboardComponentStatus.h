#pragma once

#include "shared/model/BatteryReadingVerdict.h"

#include <QObject>
#include <QtQml/qqmlregistration.h>

#include <initializer_list>
#include <string>

// The health verdict a result card gives each component it lists. The type has
// no looks of its own: each view decides its icon, text and colour.
class DashboardComponentStatus : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("DashboardComponentStatus only names statuses")

public:
    enum Value { Critical, Warning, Good, NotAvailable };
    Q_ENUM(Value)

    // Ranks statuses for "the worst of several": critical 3, warning 2, good 1, not available 0.
    static constexpr int severity(Value status)
    {
        switch (status) {
        case Critical: return 3;
        case Warning: return 2;
        case Good: return 1;
        case NotAvailable: break;
        }
        return 0;
    }

    // A disk's verdict from its SMART status text, lower-cased and matched
    // whole: only a failed self-assessment is critical; "not supported" (most
    // USB and virtual disks, or SMART switched off), "unknown", an empty or
    // any other text is not available (DashboardComponentStatus.cpp).
    static Value ofDiskHealth(const std::string& smartStatus);

    // A battery reading's verdict (BatteryHealthBands) as a component status.
    static Value ofBatteryReading(BatteryReadingVerdict verdict);

    // The most severe of the given statuses; notAvailable for none.
    static constexpr Value worst(std::initializer_list<Value> statuses)
    {
        Value worstSoFar = NotAvailable;
        for (Value status : statuses)
            if (severity(status) > severity(worstSoFar))
                worstSoFar = status;
        return worstSoFar;
    }
};
