#pragma once

#include "platform/ThermalState.h"

#include <QString>

namespace platform {

// Grades the thermal zones below <sysRoot>/class/thermal against their own
// trip points; the hottest grade of all zones wins.
class ThermalStateReader {
public:
    // A zone within this distance below its passive trip point runs "fair".
    static constexpr long kFairMarginMillidegrees = 10'000;

    explicit ThermalStateReader(QString sysRoot = QStringLiteral("/sys"));

    // nominal when there are no zones or none can be read.
    ThermalState read() const;

private:
    QString m_sysRoot;
};

} // namespace platform
