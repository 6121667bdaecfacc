#include "CardProgress.h"

#include <algorithm>
#include <cmath>

namespace dashboardcards {

double clampedProgress(double progress)
{
    if (std::isnan(progress))
        return 0.0;
    return std::clamp(progress, 0.0, 1.0);
}

int progressPercent(double progress)
{
    return int(std::floor(clampedProgress(progress) * 100.0));
}

} // namespace dashboardcards
