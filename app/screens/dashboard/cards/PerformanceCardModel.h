#pragma once

#include "shared/model/CardState.h"
#include "CardTexts.h"

#include "design/DashboardComponentStatus.h"
#include "shared/model/ActionStatus.h"
#include "shared/model/Date.h"
#include "shared/model/PerformanceScanData.h"
#include "shared/model/PerformanceSubStepId.h"
#include "shared/model/StepResult.h"

#include <optional>

namespace dashboardcards {

// One verdict per performance component.
struct PerformanceComponentStatuses {
    DashboardComponentStatus::Value disk = DashboardComponentStatus::NotAvailable;
    DashboardComponentStatus::Value battery = DashboardComponentStatus::NotAvailable;
    DashboardComponentStatus::Value ram = DashboardComponentStatus::NotAvailable;
    DashboardComponentStatus::Value cpu = DashboardComponentStatus::NotAvailable;
    DashboardComponentStatus::Value startup = DashboardComponentStatus::NotAvailable;

    // `now` dates the memory verdict: a purge at most an hour ago is good.
    static PerformanceComponentStatuses of(const PerformanceScanData& data, Date now);
    bool operator==(const PerformanceComponentStatuses&) const = default;
};

// The disk verdict of a SMART status text, in any letter case: "verified"
// good, "warning" warning, "failing" and "fatal" critical; anything else,
// "Unknown" and the empty text included, not available.
DashboardComponentStatus::Value diskStatus(const std::string& smartStatus);

// The headline the performance card's front shows.
struct PerformanceCardFrontDescriptor {
    QString title;
    DSColor::Text color = DSColor::Text::Warning;
    QString iconName;
    std::optional<QString> value;
    QString description;

    // The first rule that applies (see the .cpp).
    static PerformanceCardFrontDescriptor make(const PerformanceScanData& data,
                                               const PerformanceComponentStatuses& statuses, CardState uiState);
    // "Not available": no performance data.
    static PerformanceCardFrontDescriptor notAvailable();
    bool operator==(const PerformanceCardFrontDescriptor&) const = default;
};

struct PerformanceCardModel {
    PerformanceCardFrontDescriptor descriptor = PerformanceCardFrontDescriptor::notAvailable();
    bool hasData = false;
    std::optional<PerformanceScanData> data;
    CardState uiState = CardState::idle;

    // The result's step state is not consulted; another area's data is no data.
    static PerformanceCardModel make(const std::optional<StepResult>& result, CardState uiState, Date now);
};

// What the rows of the back are computed from.
struct PerformanceRowUIContext {
    CardState uiState = CardState::idle;
    ActionStatus scanStatus = ActionStatus::idle;
    PerformanceScanData data;
    PerformanceComponentStatuses statuses;
};

// Icons, titles and right-hand texts of the performance rows.
struct PerformanceRowProvider {
    QString iconName(const QString& id, DashboardComponentStatus::Value status) const;
    QString title(const QString& id) const;
    // Defined for startupItems, cpu, diskHealth and battery; the memory row's
    // text comes from the live optimiser instead.
    StyledText subtitle(PerformanceSubStepId id, const PerformanceRowUIContext& context) const;
};

QString rawId(PerformanceSubStepId id);

} // namespace dashboardcards
