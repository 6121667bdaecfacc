/*
 * Shows the Performance section in the real main window through ShellHarness, navigating by route
 * and clicking named QML items. Each state is saved as a picture, and every saved picture also
 * checks the window size and that nothing is painted while hidden. The first test installs the
 * section as the application does and scans this machine; the second builds it over a fake scanner
 * whose result holds a real `sleep` child and real autostart files. Both end by asserting no QML
 * warnings were logged.
 */
#include "PerformanceTestSupport.h"

#include "screens/performance/PerformanceSection.h"
#include "screens/performance/PerformanceSectionInstaller.h"
#include "shell/navigation/DSMainWindowWrapper.h"
#include "shell/navigation/NavigationPreferences.h"
#include "shell/navigation/Router.h"

#include "support/window/ShellHarness.h"
#include "support/window/HiddenPainting.h"
#include "support/window/Pictures.h"

#include <QAccessible>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QQuickItem>
#include <QTest>

#include <tuple>

namespace {

using namespace performancetest;
using namespace Routes;

// The Performance page in the real main window on a virtual X server; each
// state is kept as screens/performance-<state>.png in the build folder.
class PerformanceRender : public testing::Test {
protected:
    // Waits, saves the window as "performance-<state>", then checks its size and that no hidden
    // item painted.
    static void keep(ShellHarness& shell, const QString& state)
    {
        // Animations (0.2-0.4 s) and the asynchronous page load settle well within this.
        testsupport::processEventsFor(std::chrono::milliseconds(900));
        const QImage picture = testsupport::keepPicture(*shell.window(), QStringLiteral("performance-") + state);
        // The fixed window size every picture must have.
        EXPECT_EQ(picture.size(), QSize(1202, 762));
        testsupport::expectNothingPaintedHidden(shell.window()->contentItem(), state);
    }

    static void go(ShellHarness& shell, const Routes::Performance::Route& subroute)
    {
        shell.application->router().go(Route::performance(subroute));
    }

    static void click(ShellHarness& shell, QQuickItem* item) { shell.click(item); }

    static QString textOf(ShellHarness& shell, const QString& name)
    {
        QQuickItem* item = shell.waitForItem(name);
        // A missing item yields "<no name>", so a failed lookup shows up as a readable mismatch
        // instead of a crash.
        return item ? item->property("text").toString() : QStringLiteral("<no %1>").arg(name);
    }

    static void expectNoWarnings(ShellHarness& shell)
    {
        EXPECT_TRUE(shell.application->qmlWarnings().isEmpty())
            << qPrintable(shell.application->qmlWarnings().join(u'\n'));
    }
};

// The section as the application installs it, scanning this machine.
TEST_F(PerformanceRender, ScanFillsTheFiveCardsFromThisMachine)
{
    ShellHarness shell;
    // Installs the section exactly as the application does, so it scans this machine.
    PerformanceSection* section = shell.install(makePerformanceSection())->section();
    ASSERT_TRUE(shell.show());
    go(shell, Performance::Route::home());
    ASSERT_TRUE(shell.waitForItem(QStringLiteral("performanceScanButton")));
    keep(shell, QStringLiteral("initial"));
    EXPECT_EQ(textOf(shell, QStringLiteral("featureTitle")), "Keep Your Computer Running at Its Best");

    click(shell, shell.item(QStringLiteral("performanceScanButton")));
    PerformanceViewModel* viewModel = section->viewModel();
    // Waits until the scan has made 0.3 of its progress, so the picture catches it mid-scan with a
    // percentage subtitle.
    ASSERT_TRUE(testsupport::waitUntil([&] { return viewModel->performanceScanProgress() >= 0.3; }));
    EXPECT_TRUE(textOf(shell, QStringLiteral("featureSubtitle")).startsWith(QStringLiteral("Please wait...")));
    EXPECT_TRUE(textOf(shell, QStringLiteral("featureSubtitle")).endsWith(u'%'));
    keep(shell, QStringLiteral("scanning"));

    ASSERT_TRUE(testsupport::waitUntil([&] { return !viewModel->isScanning(); }));
    ASSERT_TRUE(viewModel->hasScanData());
    // After the scan, the button offers a new scan.
    EXPECT_EQ(shell.item(QStringLiteral("performanceScanButton"))->property("title").toString(), "Scan Again");
    EXPECT_NE(textOf(shell, QStringLiteral("diskHealthStatus")), QString());
    // A screen reader finds each small card by its title, its status told,
    // and Tab stops at it whenever a press would turn it over.
    for (const auto& [card, title, status] :
         {std::tuple{"diskHealthCard", "Disk Health", "diskHealthStatus"},
          std::tuple{"batteryHealthCard", "Battery Health", "batteryHealthStatus"}}) {
        QQuickItem* item = shell.item(QString::fromLatin1(card));
        ASSERT_TRUE(item) << card;
        QAccessibleInterface* node = QAccessible::queryAccessibleInterface(item);
        ASSERT_TRUE(node) << card;
        EXPECT_EQ(node->role(), QAccessible::Button) << card;
        EXPECT_EQ(node->text(QAccessible::Name), QString::fromLatin1(title));
        EXPECT_EQ(node->text(QAccessible::Description), textOf(shell, QString::fromLatin1(status)));
        // Tab stops at a card exactly when hasBack is true, which is when a press would turn it
        // over.
        EXPECT_EQ(item->activeFocusOnTab(), item->property("hasBack").toBool()) << card;
    }
    keep(shell, QStringLiteral("results"));
    expectNoWarnings(shell);
}

// The detail pages over a scan result that holds a `sleep` this test started,
// the test's autostart entry and a user unit: "Quit" ends the child, "Remove"
// deletes the entry.
TEST_F(PerformanceRender, DetailPagesQuitTheChildAndRemoveTheEntry)
{
    ShellHarness shell;
    QProcess sleeper;
    sleeper.start(QStringLiteral("sleep"), {QStringLiteral("300")});
    ASSERT_TRUE(sleeper.waitForStarted());
    const QString entry = shell.home.writeFile(QStringLiteral(".config/autostart/vuruvizid-test.desktop"),
                                               "[Desktop Entry]\nName=Vuruvizid Test\nExec=true\n");
    // A second entry whose file name holds markup; it must stay on disk and render without QML
    // warnings.
    const QString other = shell.home.writeFile(QStringLiteral(".config/autostart/<img src=x>.desktop"),
                                               "[Desktop Entry]\nName=Bold\nExec=true\n");

    Fixture fixture(shell.home.filePath(QStringLiteral(".config")));
    fixture.ram->usage = memoryOfTotal(32ull << 30);
    // The child process and a second process with a markup name make up the heavy list; the two
    // extra arguments are passed into scanData as they stand.
    PerformanceScanData data = scanData({process(int32_t(sleeper.processId()), "sleep", 61.27),
                                         process(999999, "<i>renderer</i>", 34.5)},
                                        0.76, "Failing");
    data.startupItems = {loginEntry(entry.toStdString()), loginEntry(other.toStdString(), false)};
    BatteryHealthReport battery;
    battery.capacityPercent = 85;
    battery.cycleCount = 1200;
    battery.temperatureCelsius = 30;
    data.batteryHealth = battery;
    fixture.scanner->scanResult = performanceResult(data);
    PerformanceViewModel::Services services = fixture.services();
    // The real quitter, so "Quit" ends the child.
    services.processQuitter = ProcessQuitter();
    auto* viewModel = new PerformanceViewModel(std::move(services));
    auto* section = new PerformanceSection(viewModel, shell.application->navigation()->navigateAction(),
                                           &shell.application->navigationPreferences(), shell.application.get());
    shell.application->routePages().registerSection(
        Route::Section::performance, {QUrl(QStringLiteral("qrc:/qt/qml/Vuruvizid/Performance/PerformanceView.qml")), section});
    ASSERT_TRUE(shell.show());
    go(shell, Performance::Route::home());
    ASSERT_TRUE(shell.waitForItem(QStringLiteral("performanceScanButton")));
    viewModel->scanButtonTapped();
    ASSERT_TRUE(testsupport::waitUntil([&] { return viewModel->hasScanData() && !viewModel->isScanning(); }));
    keep(shell, QStringLiteral("seeded-results"));

    // Pressing the battery card turns it over to its back, which is saved.
    click(shell, shell.item(QStringLiteral("batteryHealthCard")));
    keep(shell, QStringLiteral("battery-back"));

    click(shell, shell.item(QStringLiteral("cpuOptimizerCard")));
    ASSERT_TRUE(shell.waitForItem(QStringLiteral("cpuOptimizerPage")));
    ASSERT_TRUE(shell.waitForItem(QStringLiteral("quitButton")));
    keep(shell, QStringLiteral("cpu"));
    // Quit ends the child, leaving only the second process in the list.
    click(shell, shell.item(QStringLiteral("quitButton")));
    ASSERT_TRUE(testsupport::waitUntil([&] { return sleeper.state() == QProcess::NotRunning; })) << "Quit ends the child";
    EXPECT_EQ(viewModel->heavyProcesses()->rowCount(), 1);

    click(shell, shell.item(QStringLiteral("detailBackButton")));
    ASSERT_TRUE(shell.waitForItem(QStringLiteral("startupManagerCard")));
    click(shell, shell.item(QStringLiteral("startupManagerCard")));
    ASSERT_TRUE(shell.waitForItem(QStringLiteral("startupManagerPage")));
    ASSERT_TRUE(shell.waitForItem(QStringLiteral("removeButton")));
    keep(shell, QStringLiteral("startup"));
    // The press deletes the test entry and keeps the markup-named one, leaving one row.
    click(shell, shell.item(QStringLiteral("removeButton")));
    EXPECT_FALSE(QFile::exists(entry)) << "Remove deletes the entry";
    EXPECT_TRUE(QFile::exists(other));
    EXPECT_EQ(viewModel->loginItemRows()->rowCount(), 1);
    expectNoWarnings(shell);
}

} // namespace
