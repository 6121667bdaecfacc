#pragma once

#include "shared/model/Threat.h"

// One row of a Security list page: the threat and whether the page's
// selection holds it.
struct ThreatRow {
    Threat threat;
    bool isSelected = false;
    bool operator==(const ThreatRow&) const = default;
};
