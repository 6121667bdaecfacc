#pragma once

#include "shared/model/ActionStatus.h"
#include "shared/model/StepState.h"

#include <optional>

// The state of a result card in the scan-and-fix flow; the Cleanup page's
// category cards take theirs from the same mapping. `highlighted` is never
// produced by the mapping.
enum class CardState {
    idle,
    scanInProgress,
    scanCompleted,
    scanFailed,
    scanCanceled,
    fixInProgress,
    fixCompleted,
    fixFailed,
    fixCanceled,
    notAvailable,
    highlighted
};

// The card's state from its step's state (absent when the step is) and the
// flow's status: the status decides, and only while scanning, fixing or after a
// completed scan does the step state matter.
CardState cardState(std::optional<StepState> stepState, ActionStatus status);
