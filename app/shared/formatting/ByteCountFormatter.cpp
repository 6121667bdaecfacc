/*
 * Turns a byte count into a localized text in KB, MB, GB or TB, choosing the unit from the count,
 * rounding to that unit's fixed number of fraction digits and trimming trailing zeros. Both public
 * overloads reduce the count to a non-negative long double magnitude and a sign flag for format().
 */
#include "shared/formatting/ByteCountFormatter.h"

#include <QCoreApplication>

#include <array>
#include <cmath>

namespace {

struct UnitInfo {
    const char* name;
    int fractionDigits;
};

// Ordered smallest to largest; format() climbs through this order, so TB is the largest unit any
// count reaches.
constexpr std::array<UnitInfo, 4> units{{{QT_TRANSLATE_NOOP("ByteCount", "KB"), 0},
                                         {QT_TRANSLATE_NOOP("ByteCount", "MB"), 1},
                                         {QT_TRANSLATE_NOOP("ByteCount", "GB"), 2},
                                         {QT_TRANSLATE_NOOP("ByteCount", "TB"), 2}}};

long double bytesPerKilobyte(ByteCountStyle style)
{
    return (style == ByteCountStyle::memory || style == ByteCountStyle::binary) ? 1024.0L : 1000.0L;
}

long double roundedTo(long double value, int fractionDigits)
{
    const long double scale = std::pow(10.0L, fractionDigits);
    return std::round(value * scale) / scale;
}

} // namespace

ByteCountFormatter::ByteCountFormatter(ByteCountStyle style, QLocale locale)
    : m_style(style), m_locale(std::move(locale))
{
}

QString ByteCountFormatter::string(std::int64_t byteCount) const
{
    // Through unsigned so that the smallest value's magnitude (2^63) is exact.
    const auto magnitude = byteCount < 0 ? 0 - static_cast<std::uint64_t>(byteCount)
                                         : static_cast<std::uint64_t>(byteCount);
    return format(static_cast<long double>(magnitude), byteCount < 0);
}

QString ByteCountFormatter::string(std::uint64_t byteCount) const
{
    return format(static_cast<long double>(byteCount), false);
}

QString ByteCountFormatter::format(long double magnitude, bool negative) const
{
    if (magnitude == 0)
        return QCoreApplication::translate("ByteCount", "Zero KB");

    const long double base = bytesPerKilobyte(m_style);
    std::size_t unit = 0;
    long double unitSize = base;
    while (unit + 1 < units.size() && magnitude >= unitSize * base) {
        ++unit;
        unitSize *= base;
    }
    long double value = roundedTo(magnitude / unitSize, units[unit].fractionDigits);
    // Rounding can carry into the next unit: 999,999 bytes at 1,000 per KB is 999.999 KB, which
    // rounds to 1,000, so it is redone in MB as 1.0.
    if (value >= base && unit + 1 < units.size()) {
        ++unit;
        unitSize *= base;
        value = roundedTo(magnitude / unitSize, units[unit].fractionDigits);
    }
    // A tiny non-zero count, such as 1 byte, rounds to 0 KB and is shown as 1 instead.
    if (value == 0)
        value = 1;

    QString number = m_locale.toString(static_cast<double>(negative ? -value : value), 'f',
                                       units[unit].fractionDigits);
    const QString decimalPoint = m_locale.decimalPoint();
    // Only texts with a fraction are trimmed, so the zeros of "100 KB" stay; "2.00" loses its
    // zeros and then its decimal point, giving "2".
    if (units[unit].fractionDigits > 0 && number.contains(decimalPoint)) {
        while (number.endsWith(m_locale.zeroDigit()))
            number.chop(m_locale.zeroDigit().size());
        if (number.endsWith(decimalPoint))
            number.chop(decimalPoint.size());
    }
    return number + QLatin1Char(' ') + QCoreApplication::translate("ByteCount", units[unit].name);
}
