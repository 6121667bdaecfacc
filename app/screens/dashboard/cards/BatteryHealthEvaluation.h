#pragma once

#include "design/DSColor.h"
#include "design/DashboardComponentStatus.h"
#include "shared/model/BatteryMetric.h"

#include <QColor>
#include <QString>

#include <cstdint>
#include <optional>

namespace dashboardcards {

// The battery readings a card judges; a missing one is not available.
struct BatteryReadingsInput {
    std::optional<std::int64_t> capacityPercent;
    std::optional<std::int64_t> cycleCount;
    std::optional<std::int64_t> temperatureCelsius;
};

struct BatteryEvaluation {
    DashboardComponentStatus::Value capacity = DashboardComponentStatus::NotAvailable;
    DashboardComponentStatus::Value cycleCount = DashboardComponentStatus::NotAvailable;
    DashboardComponentStatus::Value temperature = DashboardComponentStatus::NotAvailable;
    // The most severe of the three; not available when all three are missing.
    DashboardComponentStatus::Value overall = DashboardComponentStatus::NotAvailable;
};

struct WorstBatteryMetric {
    BatteryMetric metric = BatteryMetric::capacity;
    DashboardComponentStatus::Value status = DashboardComponentStatus::NotAvailable;

    bool operator==(const WorstBatteryMetric&) const = default;
};

// The battery's verdicts by BatteryHealthBands (the rules the Performance
// page judges by too) as component statuses, and the card's words for them.
namespace batteryhealth {
DashboardComponentStatus::Value capacityStatus(std::optional<std::int64_t> percent);
DashboardComponentStatus::Value cycleCountStatus(std::optional<std::int64_t> cycles);
DashboardComponentStatus::Value temperatureStatus(std::optional<std::int64_t> celsius);
BatteryEvaluation evaluate(const BatteryReadingsInput& readings);
// Capacity against cycle count (cycles only when strictly more severe), then
// the winner against temperature (temperature only when strictly more severe).
WorstBatteryMetric worstMetric(const BatteryReadingsInput& readings);
// critical → critical, warning → warning, good → positive, not available → warning.
DSColor::Text color(DashboardComponentStatus::Value status);
QString headline(BatteryMetric metric, DashboardComponentStatus::Value status);
// A sentence on the band the reading falls in, its key words in the highlight
// colour; Qt styled text.
QString description(BatteryMetric metric, DashboardComponentStatus::Value status, const QColor& highlight);
} // namespace batteryhealth

} // namespace dashboardcards
