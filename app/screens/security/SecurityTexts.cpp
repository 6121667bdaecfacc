/*
 * Looks up Security texts in the "Security" translation context; trPlatform first turns a Mac text
 * into its Linux wording and uses that as the key.
 */
#include "screens/security/SecurityTexts.h"

#include "shared/formatting/LinuxWording.h"

#include <QCoreApplication>

namespace SecurityTexts {

QString tr(const char* english)
{
    return QCoreApplication::translate("Security", english);
}

QString forThisPlatform(const QString& macText)
{
    return onLinux(macText);
}

QString trPlatform(const char* macEnglish)
{
    const QByteArray key = onLinux(QString::fromUtf8(macEnglish)).toUtf8();
    return QCoreApplication::translate("Security", key.constData());
}

} // namespace SecurityTexts
