/*
 * Runs two fixed popover texts through onLinux. The disk title then serves as a "MenuPopover"
 * translation key, so translations must be keyed by the onLinux wording.
 */
#include "popover/PopoverTexts.h"

#include "shared/formatting/LinuxWording.h"

#include <QCoreApplication>

namespace PopoverTexts {

QString healthLead()
{
    return onLinux(QStringLiteral("My Mac Health:"));
}

QString startupDiskTitle()
{
    const QByteArray key = onLinux(QStringLiteral("Macintosh HD")).toUtf8();
    return QCoreApplication::translate("MenuPopover", key.constData());
}

} // namespace PopoverTexts
