/*
 * Screen-level size and percent texts: zero and counts under one kilobyte are handled here, all
 * other counts go to ByteCountFormatter.
 */
#include "shared/formatting/Formatting.h"

#include "shared/formatting/ByteCountFormatter.h"

#include <QCoreApplication>
#include <QLocale>

#include <algorithm>
#include <limits>

namespace {

// Counts below one kilobyte still show a figure: at least 0.01 KB, two digits.
QString formatSmallCount(std::uint64_t byteCount)
{
    // Always 1,024 bytes to the kilobyte whatever the style; the 0.01 floor applies to 1 to 10
    // bytes, since 10 / 1,024 is about 0.0098.
    const double kilobytes = std::max(static_cast<double>(byteCount) / 1024.0, 0.01);
    return QLocale().toString(kilobytes, 'f', 2) + QLatin1Char(' ')
           + QCoreApplication::translate("ByteCount", "KB", "Unit: kilobytes");
}

} // namespace

QString formatByteCount(std::int64_t byteCount, ByteCountStyle style)
{
    if (byteCount == 0)
        return QStringLiteral("0 ") + QCoreApplication::translate("ByteCount", "GB", "Unit: gigabytes");
    if (byteCount >= 1 && byteCount <= 1023)
        return formatSmallCount(static_cast<std::uint64_t>(byteCount));
    return ByteCountFormatter(style).string(byteCount);
}

QString formatUnsignedByteCount(std::uint64_t byteCount, ByteCountStyle style)
{
    // The limit is inclusive: the largest int64 value itself already counts as overflow.
    if (byteCount >= static_cast<std::uint64_t>(std::numeric_limits<std::int64_t>::max()))
        return QStringLiteral("Int64 Overflow");
    if (byteCount >= 1 && byteCount <= 1023)
        return formatSmallCount(byteCount);
    return ByteCountFormatter(style).string(byteCount);
}

QString formatPercent(double fraction, int fractionDigits)
{
    const QLocale locale;
    // A negative digit count is treated as zero.
    return locale.toString(fraction * 100.0, 'f', std::max(fractionDigits, 0)) + locale.percent();
}
