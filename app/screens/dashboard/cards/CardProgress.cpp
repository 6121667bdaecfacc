/*
 * Rounds down, so 0.999 prints 99, unlike the search title's rounding up.
 */
#include "CardProgress.h"

#include <cmath>

namespace dashboardcards {

int progressPercent(double progress)
{
    return int(std::floor(clampedProgress(progress) * 100.0));
}

} // namespace dashboardcards
