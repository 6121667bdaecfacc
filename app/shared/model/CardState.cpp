#include "shared/model/CardState.h"

namespace {

// A step state while its area is being worked on: the scan's and the fix's
// reading of the same step. An idle step stays idle; a step that is absent,
// not available or skipped has nothing to show.
CardState whileRunning(std::optional<StepState> stepState, bool fixing)
{
    if (!stepState)
        return CardState::notAvailable;
    switch (*stepState) {
    case StepState::inProgress: return fixing ? CardState::fixInProgress : CardState::scanInProgress;
    case StepState::completed: return fixing ? CardState::fixCompleted : CardState::scanCompleted;
    case StepState::failed: return fixing ? CardState::fixFailed : CardState::scanFailed;
    case StepState::canceled: return fixing ? CardState::fixCanceled : CardState::scanCanceled;
    case StepState::idle: return CardState::idle;
    case StepState::notAvailable:
    case StepState::skipped: return CardState::notAvailable;
    }
    return CardState::notAvailable;
}

} // namespace

CardState cardState(std::optional<StepState> stepState, ActionStatus status)
{
    switch (status) {
    case ActionStatus::idle: return CardState::idle;
    case ActionStatus::scanning: return whileRunning(stepState, false);
    case ActionStatus::scanFailed: return CardState::scanFailed;
    case ActionStatus::scanCompleted:
        return stepState == StepState::failed ? CardState::scanFailed : CardState::scanCompleted;
    case ActionStatus::scanCanceled: return CardState::scanCanceled;
    case ActionStatus::fixing: return whileRunning(stepState, true);
    case ActionStatus::fixCompleted: return CardState::fixCompleted;
    case ActionStatus::fixFailed: return CardState::fixFailed;
    case ActionStatus::fixCanceled: return CardState::fixCanceled;
    }
    return CardState::notAvailable;
}
