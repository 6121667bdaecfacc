#pragma once

// A progress as every screen prints and draws it: within 0…1, a value that is
// not a number counted as 0 and an infinity as its end of the range. Services
// report fractions, but a count divided by a zero total is not a number (0/0)
// or infinite (n/0), and converting either to an integer percentage has no
// defined result; every percentage and every bar goes through here first.
double clampedProgress(double progress);
