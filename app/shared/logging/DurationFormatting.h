#pragma once

#include <QString>

// Seconds as the step-timing lines show them: "59s", "1m 0s", "62m 5s".
// Fractions are dropped, not rounded; hours are not used.
QString formatDuration(double seconds);
