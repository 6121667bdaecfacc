/*
 * Runs the view model against real platform pieces instead of fakes. A `sleep` child started by
 * the test is listed and killed through the real signaller, and a ProcessQuitter whose start-time
 * lookup is off by one shows that a pid whose start time no longer matches is left alone. The last
 * test runs the real scan in a temporary home and removes the autostart entry that scan finds.
 * Each test owns its processes and files and cleans them up.
 */
#include "PerformanceTestSupport.h"

#include "performance/CPUOptimizingService.h"
#include "performance/PerformanceService.h"
#include "platform/ProcProcessTableReader.h"
#include "support/QtTestLoop.h"
#include "support/TemporaryHome.h"

#include <QFile>
#include <QProcess>

namespace {

using namespace performancetest;

// The real signaller: a `sleep` this test started is listed, and "Quit" ends it.
TEST(PerformanceLiveTest, QuitEndsASleepChildThroughThePlatformSignaller)
{
    QProcess sleeper;
    sleeper.start(QStringLiteral("sleep"), {QStringLiteral("300")});
    ASSERT_TRUE(sleeper.waitForStarted());
    const auto pid = static_cast<int32_t>(sleeper.processId());

    Fixture fixture;
    PerformanceViewModel::Services services = fixture.services();
    // A default ProcessQuitter replaces the fixture's fake, so the quit reaches the real process.
    services.processQuitter = ProcessQuitter();
    PerformanceViewModel viewModel(std::move(services), scanData({process(pid, "sleep", 45)}));
    ASSERT_EQ(viewModel.heavyProcesses()->rowCount(), 1);
    EXPECT_EQ(viewModel.heavyProcesses()->data(viewModel.heavyProcesses()->index(0), HeavyProcessListModel::TitleRole),
              "sleep");

    viewModel.quitProcessAt(0);
    // The quitter sends SIGKILL, so QProcess reports the child's end as CrashExit.
    ASSERT_TRUE(sleeper.waitForFinished(testsupport::patienceMs()));
    EXPECT_EQ(sleeper.exitStatus(), QProcess::CrashExit);
    // The row leaves and the count follows it to zero.
    EXPECT_EQ(viewModel.heavyProcesses()->rowCount(), 0);
    EXPECT_EQ(viewModel.performanceScanData()->CPUReport.heavyProcessCount, 0);
}

// A pid that a new process took over after the list was made is left alone.
TEST(PerformanceLiveTest, QuitLeavesAProcessThatTookOverTheIdAlone)
{
    QProcess sleeper;
    sleeper.start(QStringLiteral("sleep"), {QStringLiteral("300")});
    ASSERT_TRUE(sleeper.waitForStarted());
    const auto pid = static_cast<int32_t>(sleeper.processId());
    // The child's real start time, read from the process table.
    const auto startTime = platform::ProcProcessTableReader().readStartTime(pid);
    ASSERT_TRUE(startTime);
    // The lookup answers the real start time plus one, so the start time remembered for the pid
    // never matches the running process.
    ProcessQuitter quitter([&](int32_t) { return std::optional<uint64_t>(*startTime + 1); },
                           [](int32_t id, uint64_t start, int signal) {
                               return platform::ProcessSignaller().signal(id, start, signal);
                           });
    quitter.remember({process(pid, "sleep")});
    // The real signaller sees the mismatch, reports processChanged and sends nothing.
    EXPECT_EQ(quitter.quit(process(pid, "sleep")), platform::ProcessSignaller::Outcome::processChanged);
    // The child is still running 200 ms later; it is then killed and reaped by the test itself.
    EXPECT_FALSE(sleeper.waitForFinished(200));
    sleeper.kill();
    sleeper.waitForFinished();
}

// The section's own scan over this machine, in a temporary home: the test's
// autostart entry is listed, and "Remove" deletes it.
TEST(PerformanceLiveTest, RealScanListsTheTestEntryAndRemoveDeletesIt)
{
    testsupport::TemporaryHome home;
    const QString entry = home.writeFile(QStringLiteral(".config/autostart/vuruvizid-test.desktop"),
                                         "[Desktop Entry]\nType=Application\nName=Vuruvizid Test\nExec=true\n");
    auto analytics = std::make_shared<RecordingAnalytics>();
    auto ram = std::make_shared<RAMOptimizingService>();
    // Services::make builds the real scanner and other services around the recording analytics and
    // the real RAM optimiser.
    PerformanceViewModel viewModel(PerformanceViewModel::Services::make({analytics, ram}));

    viewModel.scanButtonTapped();
    ASSERT_TRUE(testsupport::waitUntil([&] { return !viewModel.isScanning(); }));
    // On failure, the analytics lines are printed to show why the scan produced no data.
    ASSERT_TRUE(viewModel.performanceScanData()) << analytics->lines.join(u'\n').toStdString();
    const auto items = viewModel.loginItems();
    ASSERT_TRUE(items);
    // Exactly one login item: the scan read only this home's autostart folder.
    ASSERT_EQ(items->size(), 1u);
    // The row shows the name the desktop gives the entry, not its file's name.
    EXPECT_EQ(viewModel.loginItemRows()->data(viewModel.loginItemRows()->index(0), StartupItemListModel::TitleRole),
              "Vuruvizid Test");
    // The entry counts as one new startup entry.
    EXPECT_EQ(viewModel.newStartupEntriesCount(), 1);
    EXPECT_TRUE(viewModel.enableRAMOptimizer().has_value());
    EXPECT_TRUE(viewModel.estimatedPurgeableMemory().has_value());
    EXPECT_NE(viewModel.diskHealthStatusText(), QString());

    // Removal deletes the file, empties the rows and updates the button title's count to 0.
    EXPECT_TRUE(viewModel.removeLoginItemAt(0));
    EXPECT_FALSE(QFile::exists(entry));
    EXPECT_EQ(viewModel.loginItemRows()->rowCount(), 0);
    EXPECT_EQ(viewModel.loginItemsButtonTitle(), "Login Items (0)");
}

} // namespace
