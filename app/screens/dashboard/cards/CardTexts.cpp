/*
 * Translates in the "DashboardCards" context, with the English key first rewritten by onLinux.
 */
#include "CardTexts.h"

#include "shared/formatting/LinuxWording.h"

#include <QCoreApplication>

namespace dashboardcards {

QString cardText(const char* english)
{
    const QByteArray key = onLinux(QString::fromUtf8(english)).toUtf8();
    return QCoreApplication::translate("DashboardCards", key.constData());
}

} // namespace dashboardcards
