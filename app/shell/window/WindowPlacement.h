#pragma once

#include <QPoint>
#include <QRect>
#include <QSize>

// Where the application's windows go on a screen. `available` is the screen's
// available area (the desktop's panels left out), in global coordinates.
class WindowPlacement {
public:
    // Gap between the tray icon and the popover.
    static constexpr int popoverGap = 4;

    // The main window's first position: centred in the available area; a
    // window larger than the area keeps its top-left corner inside it, so its
    // title bar stays reachable.
    static QPoint centred(QSize window, QRect available);

    // The popover below the tray icon and centred on it, moved as little as
    // needed to lie inside the available area. A tray in a bottom panel (no
    // room below the icon) puts the popover above the icon instead. A popover
    // larger than the area keeps its top-left corner inside it.
    static QPoint popover(QRect trayIcon, QSize popover, QRect available);

private:
    static int clampedInto(int position, int length, int areaStart, int areaLength);
};
