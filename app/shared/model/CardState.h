#pragma once

#include "shared/model/ActionStatus.h"
#include "shared/model/RawValueEnum.h"
#include "shared/model/StepState.h"

#include <optional>

// The state of a result card in the scan-and-fix flow: the dashboard's three
// cards and the Cleanup page's category cards take theirs from the one mapping
// below. The order is part of the contract: the dashboard's action-button rule
// reads the states as bit positions (see DashboardCardFactory), so new states
// go at the end.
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

template <>
struct RawValues<CardState> {
    static constexpr const char* typeName = "CardState";
    static constexpr std::array<std::pair<CardState, std::string_view>, 11> table{{
        {CardState::idle, "idle"},
        {CardState::scanInProgress, "scanInProgress"},
        {CardState::scanCompleted, "scanCompleted"},
        {CardState::scanFailed, "scanFailed"},
        {CardState::scanCanceled, "scanCanceled"},
        {CardState::fixInProgress, "fixInProgress"},
        {CardState::fixCompleted, "fixCompleted"},
        {CardState::fixFailed, "fixFailed"},
        {CardState::fixCanceled, "fixCanceled"},
        {CardState::notAvailable, "notAvailable"},
        {CardState::highlighted, "highlighted"},
    }};
};

// The card's state from its step's state (absent when the card has no step)
// and the flow's status. Decided by the status first; only `scanning`,
// `fixing` and `scanCompleted` look at the step.
CardState cardState(std::optional<StepState> stepState, ActionStatus status);
