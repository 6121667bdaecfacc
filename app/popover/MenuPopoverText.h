#pragma once

#include <QCoreApplication>
#include <QString>

// A text of the popover, in the translation context they all share.
inline QString popoverText(const char* text)
{
    return QCoreApplication::translate("MenuPopover", text);
}
