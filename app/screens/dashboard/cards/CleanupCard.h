#pragma once

#include "CardFront.h"
#include "shared/model/CardState.h"
#include "ResultCardDestination.h"
#include "SubstepRowModel.h"

#include "shared/model/CleanupScanData.h"
#include "shared/model/CleanupUiSubStepId.h"
#include "shared/model/DashboardMainStep.h"
#include "shared/model/ScanStepData.h"
#include "shared/model/StepResult.h"

#include <optional>
#include <vector>

namespace dashboardcards {

// How much disk space the scan found to reclaim, graded.
enum class ReclaimableStatus { high, average, low, clean, notApplicable };

// More than 10 GiB high, from 1 GiB average, from one byte low, else clean;
// not applicable for another area or without cleanup data.
ReclaimableStatus reclaimableStatus(DashboardMainStep step, const ScanStepData* data);

// The cleanup card's model: the cleanup summary of its result (none without a
// result or with another area's data), its grade and the card's state.
struct CleanupCardModel {
    std::optional<CleanupScanData> scanData;
    ReclaimableStatus status = ReclaimableStatus::notApplicable;
    CardState uiState = CardState::idle;

    static CleanupCardModel make(const std::optional<StepResult>& result, CardState uiState);
};

// Icons and titles of the cleanup rows: "junk", "large", "duplicates" joined
// with "_critical", "_warning", "_healthy" or "_disabled".
struct CleanupRowProvider {
    QString iconName(const QString& id, DashboardComponentStatus::Value status) const;
    QString title(const QString& id) const;
};

// The card "Cleanup": front, the back's rows and statistic, and where a row leads.
namespace cleanupcard {
QString title();
std::optional<CardFront> front(const CleanupCardModel& model);
std::vector<SubstepRowModel> rows(const CleanupCardModel& model);
CardStat backStat(const CleanupCardModel& model);
ResultCardDestination::Value destination(CleanupUiSubStepId row);
} // namespace cleanupcard

} // namespace dashboardcards
