#include "shared/model/ClampedProgress.h"

#include <algorithm>
#include <cmath>

double clampedProgress(double progress)
{
    // NaN compares false with everything, so std::clamp would pass it through.
    if (std::isnan(progress))
        return 0.0;
    return std::clamp(progress, 0.0, 1.0);
}
