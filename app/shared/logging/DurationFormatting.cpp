/*
 * Shows seconds as whole seconds or as minutes and seconds: 62.9 truncates to 62 and prints "1m
 * 2s".
 */
#include "shared/logging/DurationFormatting.h"

#include <cmath>
#include <cstdint>

QString formatDuration(double seconds)
{
    const auto whole = static_cast<std::int64_t>(std::trunc(seconds));
    if (whole < 60)
        return QStringLiteral("%1s").arg(whole);
    return QStringLiteral("%1m %2s").arg(whole / 60).arg(whole % 60);
}
