#pragma once

#include "engine/contracts/DashboardCancelableServiceType.h"
#include "engine/contracts/DashboardServiceType.h"
#include "shared/model/PerformanceFixPayload.h"
#include "shared/model/StepResult.h"

#include <optional>

// The Performance area's service. The fix engine hands it the Performance
// result of the scan the fix follows (from the history file), when there is one;
// the plain fix(payload, mode) is the same fix without it.
class DashboardPerformanceServiceType : public DashboardServiceType<PerformanceFixPayload>,
                                        public DashboardCancelableServiceType {
public:
    using DashboardServiceType<PerformanceFixPayload>::fix;

    virtual QCoro::Task<Outcome> fix(PerformanceFixPayload payload, GrandScanFixMode mode,
                                     std::optional<StepResult> scanResult) = 0;
};
