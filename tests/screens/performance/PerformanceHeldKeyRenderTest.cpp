// The startup manager's "Remove" held down in the real main window, delivered
// as a busy X11 display delivers a held key (each repeat a release and a
// press with one timestamp, neither marked as a repeat): one hold removes the
// one entry it was held on, never the entry whose row takes the focus next.
#include "PerformanceTestSupport.h"

#include "screens/performance/PerformanceSection.h"
#include "shell/navigation/DSMainWindowWrapper.h"
#include "shell/navigation/NavigationPreferences.h"
#include "shell/navigation/Router.h"

#include "support/DisplayKeyboard.h"
#include "support/window/HiddenPainting.h"
#include "support/window/ShellHarness.h"

#include <QFile>
#include <QQuickItem>
#include <QTest>

namespace {

using namespace performancetest;
using testsupport::DisplayKeyboard;
using testsupport::RepeatShape;

TEST(PerformanceHeldKeyRender, RemoveHeldRemovesTheOneEntryItWasHeldOn)
{
    ShellHarness shell;
    QStringList entries;
    // Four autostart entries, one row each, written in the harness's home.
    for (const char* name : {"first", "second", "third", "fourth"})
        entries << shell.home.writeFile(QStringLiteral(".config/autostart/%1.desktop").arg(QLatin1String(name)),
                                        QStringLiteral("[Desktop Entry]\nName=%1\nExec=true\n").arg(QLatin1String(name)).toUtf8());

    // The Fixture works on the harness home's .config, so removals act on these four files.
    Fixture fixture(shell.home.filePath(QStringLiteral(".config")));
    PerformanceScanData data = scanData();
    for (const QString& entry : entries)
        data.startupItems.push_back(loginEntry(entry.toStdString()));
    fixture.scanner->scanResult = performanceResult(data);
    // View model and section are built by hand over the fake services and registered with the
    // Performance QML page, in place of the installed section.
    auto* viewModel = new PerformanceViewModel(fixture.services());
    auto* section = new PerformanceSection(viewModel, shell.application->navigation()->navigateAction(),
                                           &shell.application->navigationPreferences(), shell.application.get());
    shell.application->routePages().registerSection(
        Route::Section::performance, {QUrl(QStringLiteral("qrc:/qt/qml/Vuruvizid/Performance/PerformanceView.qml")), section});
    ASSERT_TRUE(shell.show());
    // The window must be active for the display keyboard's events to reach it.
    shell.window()->requestActivate();
    ASSERT_TRUE(testsupport::waitUntil([&] { return shell.window()->isActive(); }));
    shell.application->router().go(Route::performance(Routes::Performance::Route::home()));
    ASSERT_TRUE(shell.waitForItem(QStringLiteral("performanceScanButton")));
    viewModel->scanButtonTapped();
    ASSERT_TRUE(testsupport::waitUntil([&] { return viewModel->hasScanData() && !viewModel->isScanning(); }));
    shell.click(shell.waitForItem(QStringLiteral("startupManagerCard")));
    ASSERT_TRUE(shell.waitForItem(QStringLiteral("startupManagerPage")));
    // The startup page lists all four entries before any key is held.
    ASSERT_TRUE(testsupport::waitUntil([&] { return viewModel->loginItemRows()->rowCount() == 4; }));

    DisplayKeyboard keyboard(*shell.window());
    int removed = 0;
    // Each round holds a different activating key, and each hold must remove exactly one entry.
    for (Qt::Key key : {Qt::Key_Return, Qt::Key_Enter, Qt::Key_Space}) {
        SCOPED_TRACE(testing::Message() << "held " << QTest::toString(key));
        // The remove button is looked up again each round, because the previous round's row is
        // gone and focus has moved.
        QQuickItem* remove = shell.waitForItem(QStringLiteral("removeButton"));
        ASSERT_NE(remove, nullptr);
        remove->forceActiveFocus(Qt::TabFocusReason);
        ASSERT_TRUE(testsupport::waitUntil([&] { return remove->hasActiveFocus(); }));
        // UnmarkedPairs delivers each repeat as a release and a press sharing one timestamp,
        // neither marked as auto-repeat.
        keyboard.hold(key, RepeatShape::UnmarkedPairs);
        ++removed;
        // Waits until at least one row has gone, then 500 ms more for late repeats; the count must
        // then be exactly 4 - removed.
        ASSERT_TRUE(testsupport::waitUntil([&] { return viewModel->loginItemRows()->rowCount() <= 4 - removed; }));
        testsupport::processEventsFor(std::chrono::milliseconds(500));
        EXPECT_EQ(viewModel->loginItemRows()->rowCount(), 4 - removed) << "one hold removed more than one entry";
        // The files on disk must agree: removed files are gone and the rest remain.
        int left = 0;
        for (const QString& entry : entries)
            left += QFile::exists(entry) ? 1 : 0;
        EXPECT_EQ(left, 4 - removed);
    }
}

} // namespace
