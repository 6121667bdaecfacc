#pragma once

#include "shared/formatting/ByteCountStyle.h"

#include <QString>

#include <cstdint>

// Sizes and fractions as the screens show them, in the current locale
// (QLocale(), so QLocale::setDefault changes it).
//
// formatByteCount: 0 is "0 GB" whatever the style; 1 to 1,023 bytes are shown
// as count ÷ 1,024 KB with two fraction digits, at least 0.01 ("0.50 KB",
// "1.00 KB"); everything else, negative counts included, goes to
// ByteCountFormatter with the given style.
QString formatByteCount(std::int64_t byteCount, ByteCountStyle style);

// formatUnsignedByteCount: 9,223,372,036,854,775,807 or more is "Int64 Overflow";
// 1 to 1,023 as above; 0 and all else go to ByteCountFormatter ("Zero KB").
QString formatUnsignedByteCount(std::uint64_t byteCount, ByteCountStyle style);

// formatPercent: 0.4567 with 1 digit is "45.7%": the fraction × 100 with exactly
// `fractionDigits` digits and the locale's percent sign.
QString formatPercent(double fraction, int fractionDigits);
