#pragma once

namespace dashboardcards {

// A step's progress as a card may draw it: a fraction in 0…1. Progress comes
// from services and stored records; a NaN (0/0 of an empty step) reads as 0
// and an infinity as its end of the range, before any rounding to an integer
// (which for a NaN or an infinity is undefined behaviour) or any drawing.
double clampedProgress(double progress);
// The clamped progress in whole percent, 0…100, rounded down.
int progressPercent(double progress);

} // namespace dashboardcards
