#pragma once

#include "shared/model/ClampedProgress.h"

namespace dashboardcards {

// A step's progress in whole percent as a card prints it: clampedProgress()
// in 0…100, rounded down.
int progressPercent(double progress);

} // namespace dashboardcards
