/*
 * Tests ApplicationActivation, which calls its callback when the application as a whole becomes
 * active after being in any other state. It is fed either by direct applicationStateChanged calls
 * or by real windows changing focus.
 */
#include "shell/window/ApplicationActivation.h"

#include "support/QtTestLoop.h"

#include <QGuiApplication>
#include <QWindow>

#include <gtest/gtest.h>

namespace {

TEST(ApplicationActivation, RunsOnEachReturnOfTheApplicationOnly)
{
    struct Case {
        const char* what;
        std::vector<Qt::ApplicationState> states;
        int refreshes;
    };
    // Each state list follows a forced Inactive start. refreshes counts only transitions into
    // Active, so a repeated Active adds nothing, and Hidden or Suspended before Active counts the
    // same as Inactive.
    const Case cases[] = {
        {"first activation", {Qt::ApplicationActive}, 1},
        {"active reported twice", {Qt::ApplicationActive, Qt::ApplicationActive}, 1},
        {"away and back", {Qt::ApplicationActive, Qt::ApplicationInactive, Qt::ApplicationActive}, 2},
        {"hidden, then suspended, then back", {Qt::ApplicationActive, Qt::ApplicationHidden,
                                               Qt::ApplicationSuspended, Qt::ApplicationActive}, 2},
        {"never active", {Qt::ApplicationInactive, Qt::ApplicationHidden}, 0},
    };
    for (const Case& entry : cases) {
        int refreshes = 0;
        ApplicationActivation activation([&] { ++refreshes; });
        // Start from an inactive application whatever the test process is.
        activation.applicationStateChanged(Qt::ApplicationInactive);
        for (Qt::ApplicationState state : entry.states)
            activation.applicationStateChanged(state);
        EXPECT_EQ(refreshes, entry.refreshes) << entry.what;
    }
}

// Focus moving from the main window to the popover and back is no return of
// the application: a window's own active flag would fire twice here.
TEST(ApplicationActivation, FocusMovingBetweenOurWindowsDoesNotRefresh)
{
    QWindow mainWindow;
    QWindow popover;
    mainWindow.resize(200, 100);
    popover.resize(100, 100);
    mainWindow.show();
    mainWindow.requestActivate();
    // The application must already be active before ApplicationActivation is created, so the focus
    // changes below start from Active.
    ASSERT_TRUE(testsupport::waitUntil([&] { return QGuiApplication::applicationState() == Qt::ApplicationActive; }));

    int refreshes = 0;
    ApplicationActivation activation([&] { ++refreshes; });
    int mainWindowActivations = 0;
    // Adds 1 only on changes into active, so the popover taking focus away adds nothing.
    QObject::connect(&mainWindow, &QWindow::activeChanged, [&] { mainWindowActivations += mainWindow.isActive(); });

    popover.show();
    popover.requestActivate();
    ASSERT_TRUE(testsupport::waitUntil([&] { return popover.isActive(); }));
    popover.hide();
    mainWindow.requestActivate();
    ASSERT_TRUE(testsupport::waitUntil([&] { return mainWindow.isActive(); }));
    EXPECT_EQ(mainWindowActivations, 1) << "the window itself did become active again";
    EXPECT_EQ(refreshes, 0);
}

} // namespace
