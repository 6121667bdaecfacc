/*
 * Supplies the dashboard home page's fixed texts, each built by homeText from an English source
 * string.
 */
#include "DashboardTexts.h"

#include "shared/formatting/LinuxWording.h"

#include <QCoreApplication>

namespace {

QString homeText(const char* source)
{
    // The source goes through onLinux before lookup, so the translation key under
    // DashboardHomeView is onLinux's result, not the literal written in each getter.
    return QCoreApplication::translate("DashboardHomeView", onLinux(QString::fromUtf8(source)).toUtf8().constData());
}

} // namespace

QString DashboardTexts::homeTitle() { return homeText("Ready to take a closer look at your Mac?"); }
QString DashboardTexts::homeButtonTitle() { return homeText("Check My Mac"); }
QString DashboardTexts::accessAlertTitle() { return homeText("Full Disk Access Required"); }
QString DashboardTexts::accessAlertMessage()
{
    return homeText("The app needs full disk access enabled in Security & Privacy settings to work properly.");
}
QString DashboardTexts::waitingForAccessTitle() { return homeText("Waiting for Full Disk Access"); }
