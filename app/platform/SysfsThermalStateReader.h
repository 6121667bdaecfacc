#pragma once

#include "platform/ThermalStateReader.h"

#include <QString>
#include <QStringList>

#include <chrono>
#include <functional>
#include <optional>
#include <vector>

namespace platform {

// Grades the thermal zones below <sysRoot>/class/thermal against their own
// trip points, so tests can point it at a small fixture tree; the hottest
// grade of all zones wins.
class SysfsThermalStateReader final : public ThermalStateReader {
public:
    // A zone within this distance below its passive trip point runs "fair".
    static constexpr long kFairMarginMillidegrees = 10'000;

    // Listing the zones and their trip points is most of a reading's work,
    // done each second, and they change only when a driver comes or goes:
    // they are listed again after this long, or at once when a listed zone
    // can no longer be read.
    static constexpr std::chrono::seconds kListingLifetime{60};

    using Clock = std::chrono::steady_clock;

    explicit SysfsThermalStateReader(QString sysRoot = QStringLiteral("/sys"),
                                     std::function<Clock::time_point()> now = &Clock::now);

    std::optional<ThermalState> readThermalState() const override;

private:
    struct ListedZone {
        QString folder;
        QStringList tripTypeFiles;
    };

    struct Grade {
        std::optional<ThermalState> hottest;
        // Whether every listed zone could be read.
        bool allRead = true;
    };

    void listZones() const;
    Grade gradeListedZones() const;

    QString m_sysRoot;
    std::function<Clock::time_point()> m_now;
    // Readings come from one thread (the monitor's loop on the main thread).
    mutable std::vector<ListedZone> m_zones;
    mutable std::optional<Clock::time_point> m_listedAt;
};

} // namespace platform
