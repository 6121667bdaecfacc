/*
 * Drives the performance view model through a Fixture of fake services. It covers scans that
 * succeed, fail, are cancelled or are overtaken by a newer scan, quitting heavy processes and the
 * ProcessQuitter's checks, removing, hiding and switching startup entries in a temporary home, the
 * RAM purge, and reset. Each test sets the fakes' behaviour and data before make() builds the view
 * model. It then acts only through the view model's public calls and checks the view model's
 * state, its list models' signals and what the fake analytics recorded. Scan and purge ends arrive
 * through the event loop, so they are awaited with waitUntil or processEventsFor before anything
 * is checked.
 */
#include "PerformanceTestSupport.h"

#include "support/QtTestLoop.h"
#include "support/TemporaryHome.h"

#include <QDir>
#include <QFile>
#include <QSignalSpy>

#include <cerrno>

namespace {

using namespace performancetest;
using Outcome = platform::ProcessSignaller::Outcome;

// Builds the whole analytics payload expected for a press on the performance page; only the button
// differs, so an equality check against it also checks every other field.
json clickEvent(const char* button)
{
    return {{"Type", "ClickButton"}, {"EventVersion", 1}, {"ProductId", "redivodivi"}, {"Launch", "Launch"},
            {"Status", "Success"},   {"Page", "PerformancePage"}, {"Button", button}};
}

TEST(PerformanceScanTest, SuccessKeepsTheDataAndSendsTheStartClick)
{
    Fixture fixture;
    // Total memory of 16 GiB; the purgeable estimate checked below is a tenth of it, (16 << 30) /
    // 10 = 1717986918 bytes after integer division.
    fixture.ram->usage = memoryOfTotal(16ull << 30);
    fixture.scanner->scanResult = performanceResult(scanData({process(7, "busy")}));
    // 0.426 must be shown as "42%", so the percentage is cut off, not rounded up to 43.
    fixture.scanner->progressValues = {0.25, 0.426};
    const auto viewModel = fixture.make();
    // Every subtitle is collected as it changes, because the progress text exists only while the
    // scan runs and is gone by the time waitUntil returns.
    QStringList subtitles;
    QObject::connect(viewModel.get(), &PerformanceViewModel::changed,
                     [&] { subtitles << viewModel->headerSubtitle(); });

    viewModel->scanButtonTapped();
    ASSERT_TRUE(testsupport::waitUntil([&] { return !viewModel->isScanning(); }));
    EXPECT_TRUE(subtitles.contains(QStringLiteral("Please wait...42%")));
    ASSERT_TRUE(viewModel->performanceScanData());
    EXPECT_EQ(viewModel->performanceScanData()->CPUReport.heavyProcessCount, 1);
    EXPECT_EQ(viewModel->heavyProcesses()->rowCount(), 1);
    EXPECT_EQ(viewModel->estimatedPurgeableMemory(), (16ull << 30) / 10);
    EXPECT_EQ(viewModel->enableRAMOptimizer(), true);
    // Exactly one event, the StartScan click; a successful scan adds no event of its own and no
    // error.
    ASSERT_EQ(fixture.analytics->events.size(), 1u);
    EXPECT_EQ(fixture.analytics->events[0], clickEvent("StartScan"));
    EXPECT_TRUE(fixture.analytics->errors.empty());
}

TEST(PerformanceScanTest, FailureKeepsThePreviousDataAndReportsTheError)
{
    Fixture fixture;
    // A failing scanner and no RAM reading: the seeded "old" data must survive the failure, and
    // the estimate stays empty.
    fixture.scanner->scanBehaviour = FakeBehaviour::fail;
    fixture.ram->usage = std::nullopt;
    const auto viewModel = fixture.make(scanData({process(7, "old")}));
    viewModel->scanButtonTapped();
    ASSERT_TRUE(testsupport::waitUntil([&] { return !viewModel->isScanning(); }));
    EXPECT_EQ(viewModel->performanceScanData()->CPUReport.heavyCPUProcesses[0].name, "old");
    EXPECT_FALSE(viewModel->estimatedPurgeableMemory());
    // The failure becomes one error whose message is the scanner's own text, with type Scan, code
    // "0" and feature PerformanceScan.
    ASSERT_EQ(fixture.analytics->errors.size(), 1u);
    const auto& error = fixture.analytics->errors[0];
    EXPECT_EQ(error.type, "Scan");
    EXPECT_EQ(error.code, "0");
    EXPECT_EQ(error.message, "disk on fire");
    EXPECT_EQ(error.feature, "PerformanceScan");
}

TEST(PerformanceScanTest, CancelSendsTheCancelClickAndTheErrorEvent)
{
    Fixture fixture;
    // waitForCancel keeps the scan running until cancelScan is called, so the running titles and
    // the leave guard can be checked.
    fixture.scanner->scanBehaviour = FakeBehaviour::waitForCancel;
    const auto viewModel = fixture.make();
    viewModel->scanButtonTapped();
    ASSERT_TRUE(viewModel->isScanning());
    EXPECT_EQ(viewModel->scanButtonTitle(), "Cancel");
    EXPECT_EQ(viewModel->headerTitle(), "Analyzing RAM, CPU, Disk and Battery Health");
    EXPECT_EQ(viewModel->leaveGuardMessage(), "A performance scan is in progress. Leave this page?");
    // A press during a scan cancels it; isScanning is false at once, before the scan's end has
    // arrived.
    viewModel->scanButtonTapped();
    EXPECT_FALSE(viewModel->isScanning());
    EXPECT_EQ(fixture.scanner->cancelScanCalls, 1);
    // The cancelled scan's end arrives later through the event loop and is logged as an error
    // whose code is ECANCELED, after the two clicks.
    ASSERT_TRUE(testsupport::waitUntil([&] { return !fixture.analytics->errors.empty(); }));
    EXPECT_EQ(fixture.analytics->lines,
              (QStringList{"ClickButton Success StartScan", "ClickButton Success CancelScan",
                           QStringLiteral("Error Scan PerformanceScan %1").arg(ECANCELED)}));
    EXPECT_EQ(fixture.analytics->errors[0].message, "The operation was cancelled");
    // A cancelled first scan leaves no data behind, and the button returns to its start title.
    EXPECT_FALSE(viewModel->performanceScanData());
    EXPECT_EQ(viewModel->scanButtonTitle(), "Start Scan");
}

// The button reads "Cancel" from the first press on: two quick presses are one
// scan and its cancel, never two scans.
TEST(PerformanceScanTest, TwoQuickPressesStartOneScan)
{
    Fixture fixture;
    fixture.scanner->scanBehaviour = FakeBehaviour::waitForCancel;
    const auto viewModel = fixture.make();
    // Both presses land before any event is processed; the 50 ms that follow give a second scan
    // time to start if one were going to.
    viewModel->scanButtonTapped();
    viewModel->scanButtonTapped();
    testsupport::processEventsFor(std::chrono::milliseconds(50));
    EXPECT_EQ(fixture.scanner->scanCalls, 1);
}

// A scan cancelled and followed at once by a new one ends while the new one
// runs: its end must not stop the new scan's state.
TEST(PerformanceScanTest, AnOlderScansEndNeverTouchesTheNewerScan)
{
    Fixture fixture;
    // holdUntilReleased ignores the cancel: this scan ends only at release(), and it ends with
    // scanResult.
    fixture.scanner->scanBehaviour = FakeBehaviour::holdUntilReleased;
    fixture.ram->usage = memoryOfTotal(10ull << 30);
    fixture.scanner->scanResult = performanceResult(scanData({process(1234, "stale")}));
    const auto viewModel = fixture.make();
    viewModel->scanButtonTapped(); // first scan: ignores the cancel, as a slow step does
    viewModel->scanButtonTapped(); // cancel
    // Switched before the third press, so only the second scan waits for a cancel.
    fixture.scanner->scanBehaviour = FakeBehaviour::waitForCancel;
    viewModel->scanButtonTapped(); // second scan
    ASSERT_TRUE(viewModel->isScanning());
    // Two scan calls: the cancel freed the button even though the first scan is still running.
    EXPECT_EQ(fixture.scanner->scanCalls, 2);
    fixture.scanner->release(); // the first scan ends now, with its result
    testsupport::processEventsFor(std::chrono::milliseconds(50));
    EXPECT_TRUE(viewModel->isScanning()) << "the second scan still runs";
    EXPECT_EQ(viewModel->scanButtonTitle(), "Cancel");
    // The first scan's result, delivered while the second runs, is dropped, and so is its memory
    // estimate.
    EXPECT_FALSE(viewModel->performanceScanData()) << "the stale scan's data is not taken";
    EXPECT_FALSE(viewModel->estimatedPurgeableMemory());
    viewModel->scanButtonTapped(); // cancels the second scan, which then ends as its own
    // After the second cancel, the test waits for one error and for scanning to stop. The
    // estimate, (10 << 30) / 10 = 1073741824 bytes, is filled only now that the second scan has
    // ended.
    ASSERT_TRUE(testsupport::waitUntil([&] { return fixture.analytics->errors.size() == 1; }));
    EXPECT_TRUE(testsupport::waitUntil([&] { return !viewModel->isScanning(); }));
    EXPECT_EQ(viewModel->estimatedPurgeableMemory(), (10ull << 30) / 10);
}

// Leaving the section cancels the running scan, and its end does not bring
// the results back into the cleared page.
TEST(PerformanceScanTest, LeavingCancelsTheScanAndStaysCleared)
{
    Fixture fixture;
    fixture.scanner->scanBehaviour = FakeBehaviour::waitForCancel;
    fixture.ram->usage = memoryOfTotal(10ull << 30);
    // Seeded data, so leaving has results to clear.
    const auto viewModel = fixture.make(scanData());
    viewModel->scanButtonTapped();
    // leaveSection cancels the scan exactly once and stops scanning at once.
    viewModel->leaveSection();
    EXPECT_EQ(fixture.scanner->cancelScanCalls, 1);
    EXPECT_FALSE(viewModel->isScanning());
    // Waits for the cancelled scan's error, then 20 ms more, so a late end would already have been
    // applied when the checks run.
    ASSERT_TRUE(testsupport::waitUntil([&] { return !fixture.analytics->errors.empty(); }));
    testsupport::processEventsFor(std::chrono::milliseconds(20));
    EXPECT_FALSE(viewModel->performanceScanData());
    EXPECT_FALSE(viewModel->enableRAMOptimizer());
    EXPECT_FALSE(viewModel->estimatedPurgeableMemory());
    // No leave guard once nothing is running.
    EXPECT_FALSE(viewModel->leaveGuardMessage());
}

TEST(PerformanceQuitTest, TheRowLeavesOnlyWhenTheProcessIsGone)
{
    struct Row {
        Outcome outcome;
        bool leaves;
    };
    // signalled and processChanged (the pid no longer names the listed process) remove the row;
    // failed and protectedProcess keep it.
    const Row rows[] = {
        {Outcome::signalled, true},
        {Outcome::processChanged, true}, // no such process (any more)
        {Outcome::failed, false},        // not permitted
        {Outcome::protectedProcess, false},
    };
    for (const Row& row : rows) {
        Fixture fixture;
        fixture.signalOutcome = row.outcome;
        // Row 1 is pid 12, the only pid that may be signalled.
        const auto viewModel = fixture.make(scanData({process(11, "a"), process(12, "b"), process(13, "c")}));
        // The list must drop one row through rowsRemoved and never reset the whole model.
        QSignalSpy removed(viewModel->heavyProcesses(), &QAbstractItemModel::rowsRemoved);
        QSignalSpy reset(viewModel->heavyProcesses(), &QAbstractItemModel::modelReset);
        viewModel->quitProcessAt(1);
        EXPECT_EQ(fixture.signalled, std::vector<int32_t>{12});
        const auto& report = viewModel->performanceScanData()->CPUReport;
        EXPECT_EQ(report.heavyCPUProcesses.size(), row.leaves ? 2u : 3u);
        EXPECT_EQ(report.heavyProcessCount, row.leaves ? 2 : 3);
        EXPECT_EQ(removed.count(), row.leaves ? 1 : 0);
        EXPECT_EQ(reset.count(), 0);
        // The QuitProcess click is sent whatever the outcome.
        EXPECT_EQ(fixture.analytics->events.back(), clickEvent("QuitProcess"));
    }
}

TEST(PerformanceQuitTest, CountFollowsTheListAndNeverGoesBelowZero)
{
    Fixture fixture;
    fixture.signalOutcome = Outcome::processChanged;
    PerformanceScanData data = scanData({process(11, "a")});
    // The stored count is 0 while the list holds one process.
    data.CPUReport.heavyProcessCount = 0; // a stored count that disagrees with its list
    const auto viewModel = fixture.make(data);
    // An unlisted pid is not signalled, yet the count becomes the list's length, 1: the count is
    // taken from the list, not adjusted.
    viewModel->quitProcess(process(99, "not listed"));
    EXPECT_TRUE(fixture.signalled.empty()) << "a process the list never showed is not signalled";
    EXPECT_EQ(viewModel->performanceScanData()->CPUReport.heavyProcessCount, 1);
    viewModel->quitProcess(process(11, "a"));
    // Quitting the already removed process again leaves the count at 0, not -1.
    viewModel->quitProcess(process(11, "a"));
    EXPECT_EQ(viewModel->performanceScanData()->CPUReport.heavyProcessCount, 0);
    // A count of zero switches the CPU title to its empty text.
    EXPECT_EQ(viewModel->cpuUsedTitle(), "No High CPU Usage");

    // Without scan data, quitting creates none.
    const auto empty = fixture.make();
    empty->quitProcess(process(11, "a"));
    EXPECT_FALSE(empty->performanceScanData());
}

TEST(PerformanceQuitTest, QuitterRefusesWhatItCannotVouchFor)
{
    std::vector<std::pair<int32_t, uint64_t>> sent;
    // The start-time lookup gives 7 for every pid except 50, which gets none.
    ProcessQuitter quitter([](int32_t pid) { return pid == 50 ? std::nullopt : std::optional<uint64_t>(7); },
                           [&](int32_t pid, uint64_t startTime, int signal) {
                               // The quitter sends only SIGKILL.
                               EXPECT_EQ(signal, SIGKILL);
                               sent.emplace_back(pid, startTime);
                               return Outcome::signalled;
                           });
    // remember records each pid's start time when the list is made; pid 50 gets none.
    quitter.remember({process(40, "a"), process(50, "gone before listing"), process(0, "zero"), process(-3, "group")});
    EXPECT_EQ(quitter.quit(process(40, "a")), Outcome::signalled);
    // A pid with no recorded start time is answered with processChanged, without a signal.
    EXPECT_EQ(quitter.quit(process(50, "b")), Outcome::processChanged);
    // Pid 0 and negative pids, which POSIX kill would apply to process groups, are refused as
    // invalidProcessId.
    EXPECT_EQ(quitter.quit(process(0, "zero")), Outcome::invalidProcessId);
    EXPECT_EQ(quitter.quit(process(-3, "group")), Outcome::invalidProcessId);
    // Only pid 40 was signalled, and it carried the start time recorded by remember.
    EXPECT_EQ(sent, (std::vector<std::pair<int32_t, uint64_t>>{{40, 7}}));
}

// Each test gets its own temporary home; config is that home's .config folder, given to both the
// Fixture and the autostart folder.
class PerformanceStartupTest : public testing::Test {
protected:
    testsupport::TemporaryHome home;
    QString config = home.filePath(QStringLiteral(".config"));
};

TEST_F(PerformanceStartupTest, RemoveDeletesTheUsersEntryAndDropsItsRowsOnlyOnSuccess)
{
    const QString mine = home.writeFile(QStringLiteral(".config/autostart/mine.desktop"), "[Desktop Entry]\nName=Mine\n");
    const QString outside = home.writeFile(QStringLiteral("Documents/elsewhere.desktop"), "[Desktop Entry]\nName=E\n");
    Fixture fixture(config);
    PerformanceScanData data = scanData();
    // The user's entry is listed twice, around an entry outside the autostart folder.
    data.startupItems = {loginEntry(mine.toStdString()), loginEntry(outside.toStdString()),
                         loginEntry(mine.toStdString())};
    const auto viewModel = fixture.make(data);

    // Row 1 lies outside autostart: removal returns false, deletes nothing and keeps all three
    // entries.
    EXPECT_FALSE(viewModel->removeLoginItemAt(1));
    EXPECT_TRUE(QFile::exists(outside)) << "a desktop file outside the autostart folder is never deleted";
    EXPECT_EQ(viewModel->loginItems()->size(), 3u);

    // Removing row 0 deletes the file and drops every entry with that path, here rows 0 and 2,
    // leaving one.
    EXPECT_TRUE(viewModel->removeLoginItemAt(0));
    EXPECT_FALSE(QFile::exists(mine));
    ASSERT_EQ(viewModel->loginItems()->size(), 1u) << "both entries of the removed item go";
    EXPECT_EQ(viewModel->loginItems()->front().url.path(), outside.toStdString());
    EXPECT_EQ(viewModel->loginItemRows()->rowCount(), 1);
    EXPECT_EQ(fixture.analytics->events.back(), clickEvent("RemoveStartupItem"));

    // Gone meanwhile: the file system refuses, and the row stays.
    PerformanceScanData again = scanData();
    // A second view model lists the file that was just deleted; its removal fails, and the row
    // stays.
    again.startupItems = {loginEntry(mine.toStdString())};
    const auto stale = fixture.make(again);
    EXPECT_FALSE(stale->removeLoginItemAt(0));
    EXPECT_EQ(stale->loginItemRows()->rowCount(), 1);
}

TEST_F(PerformanceStartupTest, SystemEntryIsHiddenForTheUserNeverDeleted)
{
    const QString system = home.writeFile(QStringLiteral("etc-xdg/autostart/tray.desktop"), "[Desktop Entry]\nName=Tray\n");
    platform::XdgAutostartFolder folder(config);
    // The entry's folder is declared a system folder, so the entry may only be hidden.
    folder.setSystemFolders({home.filePath(QStringLiteral("etc-xdg/autostart"))});
    // hidden means a user override is written and the system file stays.
    EXPECT_EQ(folder.removeOrHide(system), platform::XdgAutostartFolder::Removal::hidden);
    EXPECT_TRUE(QFile::exists(system));
    QFile override(config + QStringLiteral("/autostart/tray.desktop"));
    ASSERT_TRUE(override.open(QIODevice::ReadOnly));
    // The override holds exactly a header and Hidden=true.
    EXPECT_EQ(override.readAll(), "[Desktop Entry]\nHidden=true\n");
    EXPECT_TRUE(folder.entries().empty()) << "the hidden override does not start";

    const QString notDesktop = home.writeFile(QStringLiteral(".config/autostart/notes.txt"), "x");
    // A non-.desktop file, a file in a subfolder and a path whose ".." leaves autostart are all
    // refused with invalid_argument, and none is deleted.
    EXPECT_THROW(folder.removeOrHide(notDesktop), std::invalid_argument);
    EXPECT_TRUE(QFile::exists(notDesktop));
    const QString nested = home.writeFile(QStringLiteral(".config/autostart/sub/deep.desktop"), "[Desktop Entry]\n");
    EXPECT_THROW(folder.removeOrHide(nested), std::invalid_argument);
    EXPECT_THROW(folder.removeOrHide(config + QStringLiteral("/autostart/../autostart-x/a.desktop")),
                 std::invalid_argument);
    EXPECT_TRUE(QFile::exists(nested));
}

TEST_F(PerformanceStartupTest, RunAtLoadSwitchGoesBackWhenTheChangeFails)
{
    // The unit is WantedBy=default.target, so switching it on means a symlink in
    // default.target.wants.
    const QString unit = home.writeFile(QStringLiteral(".config/systemd/user/backup.service"),
                                        "[Service]\nExecStart=/bin/true\n[Install]\nWantedBy=default.target\n");
    const QString wants = config + QStringLiteral("/systemd/user/default.target.wants/backup.service");
    Fixture fixture(config);
    PerformanceScanData data = scanData();
    // The second agent's unit lies outside the user's unit folder and does not exist.
    data.startupItems = {agentEntry(unit.toStdString(), false),
                         agentEntry(home.filePath(QStringLiteral("elsewhere/evil.service")).toStdString(), false)};
    const auto viewModel = fixture.make(data);
    StartupItemListModel& rows = *viewModel->launchAgentRows();
    QSignalSpy changes(&rows, &QAbstractItemModel::dataChanged);

    // Switching it on makes the link, updates the stored agent and the row, and changes the count
    // text.
    viewModel->setLaunchAtLoadAt(0, true);
    EXPECT_TRUE(QFileInfo(wants).isSymLink());
    EXPECT_TRUE(viewModel->launchAgents()->at(0).runAtLoad);
    EXPECT_TRUE(rows.data(rows.index(0), StartupItemListModel::IsOnRole).toBool());
    EXPECT_EQ(viewModel->startupCountText(), "1 process(es)");

    viewModel->setLaunchAtLoadAt(0, false);
    // exists follows the link, so a dangling link is also checked with isSymLink.
    EXPECT_FALSE(QFileInfo::exists(wants) || QFileInfo(wants).isSymLink());

    // A unit outside the user's folder is refused: the row shows the stored value again.
    changes.clear();
    // The refused change leaves the stored flag false; the row first shows it on and is then put
    // back, which is two dataChanged signals.
    viewModel->setLaunchAtLoadAt(1, true);
    EXPECT_FALSE(viewModel->launchAgents()->at(1).runAtLoad);
    EXPECT_FALSE(rows.data(rows.index(1), StartupItemListModel::IsOnRole).toBool());
    EXPECT_EQ(changes.count(), 2) << "shown flipped, then back";

    // An agent not in the scan data changes nothing and throws nothing.
    LaunchAgent stranger;
    stranger.url = FileUrl::fromPath(unit.toStdString() + "x");
    // An agent not in the scan data is ignored. The refused agent throws from setLaunchAtLoad,
    // while setLaunchAtLoadAt above let no exception escape and restored the row.
    EXPECT_NO_THROW(viewModel->setLaunchAtLoad(true, stranger));
    EXPECT_THROW(viewModel->setLaunchAtLoad(true, viewModel->launchAgents()->at(1)), std::invalid_argument);
}

TEST(PerformancePurgeTest, TwoQuickPressesStartOnePurgeThroughTheOptimiser)
{
    Fixture fixture;
    const auto viewModel = fixture.make(scanData());
    // The second press, made while the first purge is held, starts no purge; lastPurgeRequest pins
    // the exact byte count requested.
    viewModel->optimizeRAM();
    viewModel->optimizeRAM();
    EXPECT_EQ(fixture.ram->purgeCalls, 1);
    EXPECT_EQ(fixture.ram->lastPurgeRequest, 3'221'225'472u);
    // Only after release is the purge's end published through changed, and only then does a press
    // start a new purge.
    QSignalSpy published(viewModel.get(), &PerformanceViewModel::changed);
    fixture.ram->releasePurge();
    ASSERT_TRUE(testsupport::waitUntil([&] { return published.count() > 0; })) << "the purge's end is never shown";
    viewModel->optimizeRAM();
    EXPECT_EQ(fixture.ram->purgeCalls, 2);
    // Every press is logged, including the one that started nothing.
    EXPECT_EQ(fixture.analytics->lines,
              (QStringList{"ClickButton Success OptimizeMemory", "ClickButton Success OptimizeMemory",
                           "ClickButton Success OptimizeMemory"}));
    // The second purge is released and its end processed before the test's objects are destroyed.
    fixture.ram->releasePurge();
    testsupport::processEventsFor(std::chrono::milliseconds(20));
}

TEST(PerformanceResetTest, ResetBringsTheFirstStateBack)
{
    Fixture fixture;
    const auto viewModel = fixture.make(scanData({process(3, "a")}));
    // Reset drops the scan data, empties the process list and brings back the first header title.
    viewModel->resetAllPerformanceStateToZero();
    EXPECT_FALSE(viewModel->performanceScanData());
    EXPECT_EQ(viewModel->heavyProcesses()->rowCount(), 0);
    EXPECT_EQ(viewModel->headerTitle(), "Keep Your Computer Running at Its Best");
}

} // namespace
