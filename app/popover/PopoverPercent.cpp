#include "popover/PopoverPercent.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace PopoverPercent {
namespace {

int toInt(double value)
{
    if (!std::isfinite(value))
        return 0;
    return int(std::clamp(value, double(std::numeric_limits<int>::min()), double(std::numeric_limits<int>::max())));
}

} // namespace

int rounded(double fraction)
{
    // std::round rounds halves away from zero.
    return toInt(std::round(fraction * 100.0));
}

int roundedShare(double part, double whole)
{
    if (whole == 0.0)
        return 0;
    return toInt(std::round(part / whole * 100.0));
}

int truncated(double fraction)
{
    const double scaled = fraction * 100.0;
    // A product within a few units in the last place of a whole number is
    // that number: the fraction was a decimal that binary cannot hold.
    const double nearest = std::round(scaled);
    if (std::abs(scaled - nearest) <= 1e-9 * std::max(1.0, std::abs(scaled)))
        return toInt(nearest);
    return toInt(std::trunc(scaled));
}

double share(double part, double whole)
{
    if (whole == 0.0 || !std::isfinite(part) || !std::isfinite(whole))
        return 0.0;
    return part / whole * 100.0;
}

double clampedFill(double percent)
{
    if (!std::isfinite(percent))
        return 0.0;
    return std::clamp(percent, 0.0, 100.0) / 100.0;
}

} // namespace PopoverPercent
