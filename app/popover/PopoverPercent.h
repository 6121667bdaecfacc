#pragma once

#include <cstdint>

// How the popover turns fractions and shares into whole percents.
namespace PopoverPercent {

// fraction × 100 rounded to the nearest integer, halves away from zero.
int rounded(double fraction);
// part ÷ whole × 100 rounded the same way; 0 when whole is 0.
int roundedShare(double part, double whole);
// fraction × 100 cut toward zero, as a person reads the figure: 0.29 gives
// 29, not the 28 that the binary product 28.999999999999996 would truncate to.
int truncated(double fraction);
// part ÷ whole × 100 unrounded; 0 when whole is 0 (never NaN or infinity).
double share(double part, double whole);
// A fill fraction 0…1 from a whole percent (130 → 1, −5 → 0).
double clampedFill(double percent);

} // namespace PopoverPercent
