/*
 * Passes the English text through onLinux, then uses the result as the translation key in the
 * "Performance" context.
 */
#include "screens/performance/PerformanceTexts.h"

#include "shared/formatting/LinuxWording.h"

#include <QCoreApplication>

namespace PerformanceTexts {

QString text(const char* englishText)
{
    const QByteArray key = onLinux(QString::fromUtf8(englishText)).toUtf8();
    return QCoreApplication::translate("Performance", key.constData());
}

} // namespace PerformanceTexts
