#pragma once

#include "shared/model/ActionStatus.h"
#include "shared/model/CleanupScanData.h"

#include <QString>

#include <functional>
#include <optional>

// The Cleanup page's one call-to-action button: its title and whether it
// takes presses follow the flow's status (and, after a scan, whether junk was
// found); the press itself goes to `onTap`.
struct CleanupActionFooterViewModel {
    ActionStatus status = ActionStatus::idle;
    std::function<void()> onTap;
    std::optional<CleanupScanData> scanResult;

    // Every status has a title; without a summary after a scan the button
    // offers a new scan.
    std::optional<QString> title() const;
    // Pressing does nothing while a scan or a clean runs.
    bool isEnabled() const;
};
