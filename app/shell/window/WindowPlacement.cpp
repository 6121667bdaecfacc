/*
 * Integer placement rules for the application's windows. The popover is put below or above the
 * tray icon, and then each axis is clamped into the available area.
 */
#include "shell/window/WindowPlacement.h"

#include <algorithm>

int WindowPlacement::clampedInto(int position, int length, int areaStart, int areaLength)
{
    // Takes the minimum first, so when the window is longer than the area, areaStart wins. For an
    // area at 0 that is 1000 long and a window 300 long, position 800 becomes 700.
    const int lastStart = areaStart + areaLength - length;
    return std::max(areaStart, std::min(position, lastStart));
}

QPoint WindowPlacement::centred(QSize window, QRect available)
{
    const int x = available.x() + (available.width() - window.width()) / 2;
    const int y = available.y() + (available.height() - window.height()) / 2;
    // Integer division rounds down. The max keeps an oversized window's top-left corner inside the
    // area.
    return {std::max(available.x(), x), std::max(available.y(), y)};
}

QPoint WindowPlacement::popover(QRect trayIcon, QSize popover, QRect available)
{
    const int x = trayIcon.center().x() - popover.width() / 2;
    int y = trayIcon.bottom() + popoverGap;
    // QRect::bottom() is top + height − 1, hence the + 1.
    const bool roomBelow = y + popover.height() <= available.bottom() + 1;
    const bool roomAbove = trayIcon.top() - popoverGap - popover.height() >= available.top();
    if (!roomBelow && roomAbove)
        y = trayIcon.top() - popoverGap - popover.height();
    return {clampedInto(x, popover.width(), available.x(), available.width()),
            clampedInto(y, popover.height(), available.y(), available.height())};
}
