#pragma once

#include "shared/model/Date.h"

#include <QLocale>
#include <QString>
#include <QTimeZone>

// The date column of the threat and quarantine rows: day, month and year as
// numbers, in the order and with the separators of the user's locale, the
// year in full, no time ("12/14/2026" in the United States, "14/12/2026" in
// Britain, "14.12.2026" in Germany). The day is the one the user's clock shows.
namespace ThreatDateText {

QString numeric(const Date& date, const QLocale& locale = QLocale(),
                const QTimeZone& zone = QTimeZone::systemTimeZone());

// The locale's short date pattern with the month as a number and the year in
// full; the C locale (no locale set) reads month/day/year.
QString numericPattern(const QLocale& locale);

} // namespace ThreatDateText
