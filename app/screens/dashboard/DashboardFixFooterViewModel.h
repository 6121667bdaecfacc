#pragma once

#include "shared/model/ActionStatus.h"
#include "shared/model/FixStatus.h"

#include <QString>

#include <functional>

// The results page's one button under the cards: start the fix, or scan or
// try again once it has ended. Disabled while the fix runs.
struct DashboardFixFooterViewModel {
    FixStatus fixStatus = FixStatus::scanCompleted;
    std::function<void()> onTap;

    // The fix-phase status the page gives the footer: that of the flow, or
    // fixCompleted ("Scan Again") before a scan has completed.
    static FixStatus footerStatus(ActionStatus status);

    // "Fix All Now", "Scan Again" or "Try Again".
    QString title() const;
    bool isEnabled() const { return fixStatus != FixStatus::fixing; }
};
