#pragma once

#include "shared/model/CardState.h"
#include "ResultCardDestination.h"
#include "SecurityCard.h"

#include "shared/model/ActionStatus.h"
#include "shared/model/DashboardMainStep.h"
#include "shared/model/DashboardStep.h"
#include "shared/model/StepResult.h"

#include <optional>
#include <utility>
#include <vector>

namespace dashboardcards {

// The security card's view of the security service: its threat counts, or
// none when the dashboard's security service is not the one with threat lists.
using SecurityCounts = std::optional<ThreatCounts>;

// The rules that turn one card and the shared dashboard state into a flip
// card: its step and result, its button and the button's action.
namespace cardfactory {

struct StepAndResult {
    std::optional<DashboardStep> step;
    std::optional<StepResult> result;
};

// The first scan step of the card's area, and the first result of that area.
StepAndResult stepAndResult(DashboardMainStep area, const std::vector<DashboardStep>& steps,
                            const std::vector<StepResult>& results);

// The card's state: the shared mapping over its step's state and the status.
CardState cardState(const std::optional<DashboardStep>& step, ActionStatus status);

// Whether the action button is hidden.
bool shouldHideActionButton(DashboardMainStep area, CardState state, bool hasBack,
                            const std::optional<StepResult>& result, ActionStatus status,
                            const SecurityCounts& security);

// The security card's own button titles; none for the other cards.
std::optional<QString> customButtonTitle(DashboardMainStep area, CardState state,
                                         const std::optional<StepResult>& result, const SecurityCounts& security);

// The default title: "Pending manual fixes" after a fix, "Details" otherwise.
QString defaultButtonTitle(CardState state);

// Where the card's button leads; only the security card goes anywhere.
std::optional<ResultCardDestination::Value> cardAction(DashboardMainStep area, const std::optional<StepResult>& result,
                                                       CardState state, const SecurityCounts& security);

// The card's two background pictures (normal, hover).
std::pair<QString, QString> backgroundPictures(DashboardMainStep area);

// Whether a card has a back: the security card has none.
bool hasBack(DashboardMainStep area);

} // namespace cardfactory

} // namespace dashboardcards
