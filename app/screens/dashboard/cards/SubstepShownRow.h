#pragma once

#include "SubstepRowModel.h"

#include <memory>

class DetailsPopoverVM;

namespace dashboardcards {

// A card back's row as its list shows it: the row and the details popover
// made for it, which lives as long as the row's content stays the same (so an
// open popover survives a refresh).
struct SubstepShownRow {
    SubstepRowView view;
    std::shared_ptr<DetailsPopoverVM> details;
};

} // namespace dashboardcards
