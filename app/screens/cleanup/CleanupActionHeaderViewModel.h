#pragma once

#include "shared/model/ActionStatus.h"
#include "shared/model/CleanupScanData.h"
#include "shared/model/DashboardStepId.h"

#include <QString>

#include <optional>

// What the Cleanup page's header shows: the flow's status, the step being
// worked on, the running operation's progress (0 when none runs) and the
// cleanup summary of the latest scan or clean.
struct CleanupActionHeaderViewModel {
    struct Texts {
        QString title;
        std::optional<QString> subtitle;
        bool operator==(const Texts&) const = default;
    };

    ActionStatus scanStatus = ActionStatus::idle;
    std::optional<DashboardStepId> currentFixStepId;
    double progress = 0;
    std::optional<CleanupScanData> scanResult;

    // The title and subtitle of the status. Without a summary where one is
    // expected the texts of "nothing to reclaim" are shown; a clean that
    // stopped short says so and why.
    Texts texts() const;
    // The subtitle the header draws: while fixing, the cleaning percentage.
    std::optional<QString> shownSubtitle() const;

    // The whole percentage of clampedProgress(), truncated toward zero: 0
    // to 100, an infinity at its end of the range, not a number 0.
    static int wholePercent(double progress);

    bool operator==(const CleanupActionHeaderViewModel&) const = default;
};
