#pragma once

#include "platform/ThermalStateReader.h"

#include <QString>

namespace platform {

// Grades the thermal zones below <sysRoot>/class/thermal against their own
// trip points, so tests can point it at a small fixture tree; the hottest
// grade of all zones wins.
class SysfsThermalStateReader final : public ThermalStateReader {
public:
    // A zone within this distance below its passive trip point runs "fair".
    static constexpr long kFairMarginMillidegrees = 10'000;

    explicit SysfsThermalStateReader(QString sysRoot = QStringLiteral("/sys"));

    std::optional<ThermalState> readThermalState() const override;

private:
    QString m_sysRoot;
};

} // namespace platform
