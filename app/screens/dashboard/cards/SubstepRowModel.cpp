/*
 * Two helpers shared by the card backs: the back status text and colour for a row status, and the
 * clamp on row height.
 */
#include "SubstepRowModel.h"

#include <algorithm>

namespace dashboardcards {

StyledText backStatusText(DashboardComponentStatus::Value status)
{
    switch (status) {
    case DashboardComponentStatus::Critical: return {cardText("Critical"), DSColor::Text::Critical};
    case DashboardComponentStatus::Warning: return {cardText("Warning"), DSColor::Text::Warning};
    case DashboardComponentStatus::Good: return {cardText("Good"), DSColor::Text::Positive};
    case DashboardComponentStatus::NotAvailable: break;
    }
    // NotAvailable, and any value outside the enum, falls through to Not Available in the warning
    // colour.
    return {cardText("Not Available"), DSColor::Text::Warning};
}

double rowHeight(double requestedMinimum)
{
    // E.g. 30 gives 49, and 120 gives 120.
    return std::max(SubstepRowView::kMinimumHeight, requestedMinimum);
}

} // namespace dashboardcards
