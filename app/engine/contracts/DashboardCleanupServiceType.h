#pragma once

#include "engine/contracts/CleanupFixScope.h"
#include "engine/contracts/DashboardCancelableServiceType.h"
#include "engine/contracts/DashboardServiceType.h"
#include "shared/model/CleanupDeletionSelection.h"
#include "shared/model/CleanupFixPayload.h"

#include <optional>

// The Cleanup area's service. The fix engine calls the scoped fix; the plain
// fix(payload, mode) stays for callers that want everything.
class DashboardCleanupServiceType : public DashboardServiceType<CleanupFixPayload>,
                                    public DashboardCancelableServiceType {
public:
    using DashboardServiceType<CleanupFixPayload>::fix;

    virtual QCoro::Task<Outcome> fix(CleanupFixPayload payload, GrandScanFixMode mode,
                                     std::optional<CleanupFixScope> scope,
                                     std::optional<CleanupDeletionSelection> selection) = 0;
};
