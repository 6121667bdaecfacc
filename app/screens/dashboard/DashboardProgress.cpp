/*
 * Clamps into 0…1; NaN becomes 0, since std::clamp returns NaN unchanged.
 */
#include "screens/dashboard/DashboardProgress.h"

#include <algorithm>
#include <cmath>

double clampedProgress(double progress)
{
    if (std::isnan(progress))
        return 0.0;
    return std::clamp(progress, 0.0, 1.0);
}
