/*
 * Derives each dashboard card's step, result, state, button visibility, button title, button
 * action and background pictures from the card's area and the shared dashboard state. Each
 * function is a standalone rule with no shared state. The security card follows its own
 * threat-count rules. The cleanup and performance cards rely on their backs and the hidden-state
 * mask.
 */
#include "DashboardCardFactory.h"

#include "CardTexts.h"

namespace dashboardcards::cardfactory {

namespace {

// The states in which a card with a back hides its button, as bits over the
// order of CardState: scanInProgress, scanFailed, scanCanceled,
// fixInProgress, fixFailed, fixCanceled and notAvailable. Later states show it.
constexpr unsigned kHiddenStates = 0x3BA;

// Without security counts, the new-threat count passed to the shared failed-scan rule is zero.
bool isFailed(const std::optional<StepResult>& result, const SecurityCounts& security)
{
    return readsAsFailedScan(result, security ? security->newThreats : 0);
}

} // namespace

// Both searches stop at the first match, so later duplicates are ignored. The step must be the
// area's scan step, while a result matches on area alone.
StepAndResult stepAndResult(DashboardMainStep area, const std::vector<DashboardStep>& steps,
                            const std::vector<StepResult>& results)
{
    StepAndResult found;
    const DashboardStepId id{DashboardOperationType::scan, area};
    for (const DashboardStep& step : steps) {
        if (step.id == id) {
            found.step = step;
            break;
        }
    }
    for (const StepResult& result : results) {
        if (result.stepId == area) {
            found.result = result;
            break;
        }
    }
    return found;
}

CardState cardState(const std::optional<DashboardStep>& step, ActionStatus status)
{
    return ::cardState(step ? std::optional(step->state) : std::nullopt, status);
}

bool shouldHideActionButton(DashboardMainStep area, CardState state, bool hasBack,
                            const std::optional<StepResult>& result, ActionStatus status,
                            const SecurityCounts& security)
{
    // Order matters here. A running fix hides the button first, and a failed scan then keeps it
    // shown for a restart even when no counts exist.
    if (area == DashboardMainStep::security) {
        if (status == ActionStatus::fixing)
            return true;
        if (isFailed(result, security) || state == CardState::scanFailed)
            return false;
        if (!security)
            return true;
        // With counts, the button shows while any threat is new or quarantined.
        return security->newThreats == 0 && security->quarantined == 0;
    }
    if (!hasBack)
        return true;
    // A cleanup result with zero reclaimable items hides the button whatever the card's state.
    if (area == DashboardMainStep::cleanup && result && result->data.cleanup()
        && result->data.cleanup()->reclaimableItems == 0)
        return true;
    // The state's enum order picks its bit. The bound keeps the shift within the mask.
    const unsigned bit = unsigned(state);
    return bit < 10 && (kHiddenStates >> bit & 1u) != 0;
}

std::optional<QString> customButtonTitle(DashboardMainStep area, CardState state,
                                         const std::optional<StepResult>& result, const SecurityCounts& security)
{
    if (area != DashboardMainStep::security)
        return std::nullopt;
    // Failure is checked before the state, so a fix-completed card whose result reads as failed
    // still gets "Restart Scan".
    if (isFailed(result, security))
        return cardText("Restart Scan");
    if (state == CardState::fixCompleted)
        return cardText("Details");
    if (state == CardState::scanFailed)
        return cardText("Restart Scan");
    return std::nullopt;
}

QString defaultButtonTitle(CardState state)
{
    return state == CardState::fixCompleted ? cardText("Pending manual fixes") : cardText("Details");
}

std::optional<ResultCardDestination::Value> cardAction(DashboardMainStep area, const std::optional<StepResult>& result,
                                                       CardState state, const SecurityCounts& security)
{
    // A failed scan leads home first. Otherwise new threats outrank quarantined ones: 2 new and 5
    // quarantined lead to the threats list.
    if (area != DashboardMainStep::security || !security)
        return std::nullopt;
    if (isFailed(result, security) || state == CardState::scanFailed)
        return ResultCardDestination::SecurityHome;
    if (security->newThreats != 0)
        return ResultCardDestination::SecurityThreats;
    if (security->quarantined != 0)
        return ResultCardDestination::SecurityQuarantine;
    return std::nullopt;
}

std::pair<QString, QString> backgroundPictures(DashboardMainStep area)
{
    switch (area) {
    case DashboardMainStep::cleanup: return {QStringLiteral("cleanup_card_bg"), QStringLiteral("cleanup_card_bg_hover")};
    case DashboardMainStep::performance:
        return {QStringLiteral("performance_card_bg"), QStringLiteral("performance_card_bg_hover")};
    case DashboardMainStep::security: break;
    }
    // Security, and any area not named above, gets the security pictures.
    return {QStringLiteral("security_card_bg"), QStringLiteral("security_card_bg_hover")};
}

bool hasBack(DashboardMainStep area)
{
    return area != DashboardMainStep::security;
}

} // namespace dashboardcards::cardfactory
