#pragma once

#include "shared/model/ActionStatus.h"
#include "shared/model/DashboardStep.h"
#include "shared/model/DashboardStepId.h"
#include "shared/model/StepResult.h"

#include <QString>

#include <optional>
#include <vector>

// What the results page's header says about the smart scan and fix: a title,
// an optional subtitle and, while the fix runs, a progress bar with the
// percentage in the title. A plain value, rebuilt from the shared view model
// on every change; all its texts are computed on demand.
struct DashboardFixHeaderViewModel {
    struct Texts {
        QString title;
        std::optional<QString> subtitle;
        bool operator==(const Texts&) const = default;
    };

    ActionStatus scanStatus = ActionStatus::idle;
    // The step the engine reports as current; the texts do not depend on it.
    std::optional<DashboardStepId> currentFixStepId;
    // The fix's progress; read only while fixing.
    double progress = 0.0;
    std::vector<DashboardStep> scanSteps;
    std::vector<StepResult> scanResults;

    // First matching rule: a failed first security row; threats still active
    // after a fix; a clean that stopped short, after a fix; a security scan
    // that could not read everything, once the scan or the fix completed;
    // then the status alone.
    Texts texts() const;
    // While fixing, the title with the whole percentage appended ("…wait...42%").
    QString shownTitle() const;
    // Never while fixing.
    std::optional<QString> shownSubtitle() const;
    bool showsProgressBar() const { return scanStatus == ActionStatus::fixing; }

    // progress × 100 cut toward zero (0.426 gives 42), within 0…100; not a
    // number counts as 0.
    static int fixPercent(double progress);
};
