#pragma once

#include "shared/model/ActionStatus.h"
#include "shared/model/StepState.h"

#include <QColor>
#include <QString>

#include <optional>

namespace dashboardcards {

// The UI state of a result card. The order is part of the contract: the
// action-button rule reads the states as bit positions (see
// DashboardCardFactory), so new states go at the end.
enum class CardState {
    idle,           // nothing run yet
    scanInProgress, // the card's area is being scanned
    scanCompleted,
    scanFailed,
    scanCanceled,
    fixInProgress,
    fixCompleted,
    fixFailed,
    fixCanceled,
    notAvailable,   // the area has no state to show
    highlighted,    // an emphasised card; no status and step state produce it
};

// How a card in a state looks, and whether it takes the pointer at all.
struct DashboardCardStyle {
    QColor borderColor;
    QColor backgroundColor;
    double contentOpacity = 1.0;
    bool isInteractive = false;

    bool operator==(const DashboardCardStyle&) const = default;
};

// The one mapping from the flow's status and the card's step state (absent
// when the card has no step) to the card's state. Decided by the status first;
// only `scanning`, `fixing` and `scanCompleted` look at the step.
CardState cardState(std::optional<StepState> stepState, ActionStatus status);

DashboardCardStyle style(CardState state);

// "scanCompleted" and so on, for log lines and test names.
QString name(CardState state);

} // namespace dashboardcards
