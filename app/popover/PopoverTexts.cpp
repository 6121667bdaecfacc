#include "popover/PopoverTexts.h"

#include <QCoreApplication>

namespace PopoverTexts {

QString healthLead()
{
    return QStringLiteral("My Computer Health:");
}

QString startupDiskTitle()
{
    return QCoreApplication::translate("MenuPopover", "Startup Disk");
}

const Replacement* replacements(int& count)
{
    static const Replacement table[] = {
        {"My Mac Health:", healthLead()},
        {"Macintosh HD", startupDiskTitle()},
    };
    count = int(std::size(table));
    return table;
}

} // namespace PopoverTexts
