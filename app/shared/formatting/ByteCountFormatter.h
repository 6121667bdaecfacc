#pragma once

#include "shared/formatting/ByteCountStyle.h"

#include <QLocale>
#include <QString>

#include <cstdint>

// Writes byte counts the way the desktop's own size texts read, in units of
// KB, MB, GB and TB only (never bytes, never petabytes):
// - the unit is the largest one the count reaches (at least 1 unit), KB for
//   anything smaller, TB for anything larger;
// - 1,000 or 1,024 bytes to the kilobyte, by count style;
// - KB shows no fraction digits, MB one, GB and TB two, rounded to nearest,
//   with trailing zeros (and then the decimal point) dropped: "234 KB", "1.2 MB",
//   "12.35 GB", "2 GB";
// - a figure that rounds up to a whole next unit is shown in that unit
//   (999,999 bytes: "1 MB", not "1,000 KB");
// - zero is "Zero KB"; a non-zero count never reads as zero: it shows at least
//   1 KB; a negative count is the positive text with the locale's minus sign;
// - digits, separators and the minus sign follow the given locale.
class ByteCountFormatter {
public:
    explicit ByteCountFormatter(ByteCountStyle style, QLocale locale = QLocale());

    QString string(std::int64_t byteCount) const;
    QString string(std::uint64_t byteCount) const;

private:
    QString format(long double magnitude, bool negative) const;

    ByteCountStyle m_style;
    QLocale m_locale;
};
