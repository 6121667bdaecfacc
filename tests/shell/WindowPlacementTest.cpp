#include "shell/window/WindowPlacement.h"

#include <gtest/gtest.h>

namespace {

const QRect screen(0, 0, 1920, 1080);
// A desktop with a 32-point top panel.
const QRect belowTopPanel(0, 32, 1920, 1048);

TEST(WindowPlacement, MainWindowOpensCentredInTheAvailableArea)
{
    struct Case {
        QSize window;
        QRect available;
        QPoint expected;
    };
    const Case cases[] = {
        {{1202, 762}, screen, {359, 159}},
        {{1202, 762}, belowTopPanel, {359, 175}},
        // A second screen to the right.
        {{1202, 762}, QRect(1920, 0, 2560, 1440), {1920 + 679, 339}},
        // Larger than the area: the top-left corner (and the title bar) stays inside it.
        {{1202, 762}, QRect(0, 32, 1024, 736), {0, 32}},
    };
    for (const Case& entry : cases)
        EXPECT_EQ(WindowPlacement::centred(entry.window, entry.available), entry.expected)
            << entry.available.x() << "," << entry.available.y() << " " << entry.available.width() << "x"
            << entry.available.height();
}

TEST(WindowPlacement, PopoverHangsBelowTheTrayIconInsideTheScreen)
{
    const QSize popover(480, 320);
    struct Case {
        const char* what;
        QRect trayIcon;
        QRect available;
        QPoint expected;
    };
    const Case cases[] = {
        {"room on both sides: centred under the icon", QRect(900, 40, 24, 24), screen, {671, 67}},
        // The icon sits in the top panel, outside the available area.
        {"icon in a top panel", QRect(900, 4, 24, 24), belowTopPanel, {671, 32}},
        // Centred under the icon it would reach past the right edge.
        {"tray at the top-right corner", QRect(1885, 4, 24, 24), belowTopPanel, {1440, 32}},
        {"tray at the top-left corner", QRect(4, 4, 24, 24), belowTopPanel, {0, 32}},
        {"tray in a bottom panel: above the icon", QRect(1800, 1052, 24, 24), QRect(0, 0, 1920, 1048),
         {1440, 728}},
        {"icon on a second screen", QRect(1920 + 2500, 4, 24, 24), QRect(1920, 0, 2560, 1440), {1920 + 2080, 31}},
    };
    for (const Case& entry : cases) {
        const QPoint position = WindowPlacement::popover(entry.trayIcon, popover, entry.available);
        EXPECT_EQ(position, entry.expected) << entry.what;
        EXPECT_TRUE(entry.available.contains(QRect(position, popover))) << entry.what;
    }
}

} // namespace
