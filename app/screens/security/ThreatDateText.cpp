#include "screens/security/ThreatDateText.h"

#include <QDateTime>
#include <QRegularExpression>

namespace ThreatDateText {

QString numericPattern(const QLocale& locale)
{
    // Without a locale the rows read as in the United States, the way the
    // system's own formatter reads its POSIX locale.
    if (locale.language() == QLocale::C)
        return QStringLiteral("M/d/yyyy");
    QString pattern = locale.dateFormat(QLocale::ShortFormat);
    // A short pattern may carry a two-digit year, a month or a weekday in
    // words; the rows want numbers only and the whole year.
    pattern.replace(QRegularExpression(QStringLiteral("y+")), QStringLiteral("yyyy"));
    pattern.replace(QRegularExpression(QStringLiteral("M{3,}")), QStringLiteral("MM"));
    pattern.replace(QRegularExpression(QStringLiteral("d{3,}[,.]?\\s*")), QString());
    return pattern.trimmed();
}

QString numeric(const Date& date, const QLocale& locale, const QTimeZone& zone)
{
    const QDate day = date.toQDateTime().toTimeZone(zone).date();
    return locale.toString(day, numericPattern(locale));
}

} // namespace ThreatDateText
