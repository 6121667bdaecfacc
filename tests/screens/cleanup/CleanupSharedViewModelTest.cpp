/*
 * Tests the Cleanup section's shared view model, reached through the fixture's CleanupViewModel
 * over a temporary home. They check that cleans are refused while busy or with nothing selected,
 * the exact analytics click events, a full scan followed by the automatic clean on real files,
 * that updates naming another step are ignored, how the current step is chosen, and what a reset
 * clears in memory and leaves on disk. Most tests start a real scan and then either run it to its
 * end with scanToEnd or cancel it at once and wait for the canceled status.
 */
#include "CleanupScreenFixture.h"

#include "engine/storage/DashboardStorageService.h"
#include "shared/logging/LogOutput.h"
#include "shared/permissions/AccessPermissionsManager.h"

#include <QFileInfo>

namespace {

using nlohmann::json;

// Adds helpers that seed the home with junk, read the history file back and wait for a scan
// status; the scan runs over the fixture's real junk locations with its pauses at zero.
class CleanupSharedViewModelTest : public CleanupScreenTest {
protected:
    // Junk in two folders the scan lists, and a document that is not junk.
    void writeHome()
    {
        // 40,000 bytes under the browser cache and 1,200 in the trash: two junk files in two
        // listed folders, which is why a full scan counts exactly 2.
        home.writeFile(QStringLiteral(".cache/mozilla/firefox/profile/cache2/entry"), QByteArray(40'000, 'a'));
        home.writeFile(QStringLiteral(".local/share/Trash/files/old-notes.txt"), QByteArray(1'200, 'b'));
        // Outside every junk location, so no clean may remove it; the automatic-clean test checks
        // that it still exists.
        home.writeFile(QStringLiteral("Documents/letter.txt"), "dear friend\n");
    }

    QByteArray readHistory() const
    {
        // An unopenable or missing file gives an empty array instead of failing, so callers
        // compare bytes either way.
        QFile file(historyFile());
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }

    // The reset's stored-state work runs after the call returns; give it the
    // turns it needs to reach the files.
    void settleStoredState() { testsupport::processEventsFor(std::chrono::milliseconds(500)); }

    // Polls through the test loop until the shared model reports `status`; it returns false if
    // waitUntil gives up, which callers turn into a failed ASSERT.
    bool waitForStatus(ActionStatus status)
    {
        return testsupport::waitUntil([&] { return shared().scanStatus() == status; });
    }
};

// For each busy status, all four clean entry points must return false and leave both the status
// and the step list unchanged.
TEST_F(CleanupSharedViewModelTest, CleansAreRefusedWhileAScanOrACleanRunsAndWithoutASelection)
{
    // A real path in the home, so a refusal here comes from the busy status and not from an empty
    // selection.
    const std::vector<FileUrl> someFile{FileUrl::fromPath(home.filePath(QStringLiteral("Documents/letter.txt")).toStdString())};
    using Clean = std::function<bool(CleanupSharedViewModel&)>;
    const std::vector<std::pair<const char*, Clean>> cleans{
        {"autoFixJunk", [](CleanupSharedViewModel& vm) { return vm.autoFixJunk(); }},
        {"duplicates", [&](CleanupSharedViewModel& vm) { return vm.cleanSelectedDuplicates(someFile); }},
        {"junk", [](CleanupSharedViewModel& vm) { return vm.cleanSelectedJunk({JunkFileGroup::trash}); }},
        {"largeOld", [&](CleanupSharedViewModel& vm) { return vm.cleanSelectedLargeOld(someFile); }},
    };
    for (const ActionStatus busy : {ActionStatus::scanning, ActionStatus::fixing}) {
        shared().updateStatus(busy);
        // Stored while busy, so a refusal cannot be put down to missing scan data: a result with 3
        // junk files and 10 bytes is there to clean.
        shared().storeStepResult(cleanupResult(3, 10));
        // Counted for each status, so a clean that slipped through and added its fix step would
        // show up as a size change.
        const auto steps = shared().scanSteps().size();
        for (const auto& [name, clean] : cleans) {
            EXPECT_FALSE(clean(shared())) << name;
            EXPECT_EQ(shared().scanStatus(), busy) << name;
            EXPECT_EQ(shared().scanSteps().size(), steps) << name;
        }
    }
    // No longer busy: now only the empty selections must be refused, and no refusal may send a
    // click event, which the empty recorder checks.
    shared().updateStatus(ActionStatus::scanCompleted);
    EXPECT_FALSE(shared().cleanSelectedDuplicates({}));
    EXPECT_FALSE(shared().cleanSelectedJunk({}));
    EXPECT_FALSE(shared().cleanSelectedLargeOld({}));
    EXPECT_EQ(shared().scanStatus(), ActionStatus::scanCompleted);
    EXPECT_TRUE(analytics->events.empty()) << analytics->events.front().dump();
}

// After a canceled scan the junk clean is accepted, and the recorder must hold exactly two click
// dictionaries, key for key; the "Launch" value comes from RecordingAnalytics::launchKind.
TEST_F(CleanupSharedViewModelTest, TheClickEventsAreExactlyTheseDictionaries)
{
    writeHome();
    testsupport::runTask(shared().startScan());
    // Canceled at once so the test does not wait for a scan; the StartScan click has already been
    // sent by then.
    shared().scanEngine().cancelScan();
    ASSERT_TRUE(waitForStatus(ActionStatus::scanCanceled));
    // The trash group is accepted for cleaning even though the scan was canceled.
    ASSERT_TRUE(shared().cleanSelectedJunk({JunkFileGroup::trash}));
    const auto click = [](const char* button) {
        return json{{"Type", "ClickButton"}, {"EventVersion", 1},   {"ProductId", "redivodivi"}, {"Launch", "Launch"},
                    {"Status", "Success"},   {"Page", "CleanupPage"}, {"Button", button}};
    };
    ASSERT_EQ(analytics->events.size(), 2u);
    EXPECT_EQ(analytics->events[0], click("StartScan"));
    EXPECT_EQ(analytics->events[1], click("CleanJunkFiles"));
    // Lets the clean started above leave the fixing status before the fixture is torn down.
    testsupport::waitUntil([&] { return shared().scanStatus() != ActionStatus::fixing; });
}

TEST_F(CleanupSharedViewModelTest, AScanThenTheAutomaticCleanEmptyTheListedJunkWithEmptySelections)
{
    writeHome();
    scanToEnd();
    ASSERT_TRUE(shared().cleanupScanData().has_value());
    EXPECT_EQ(shared().cleanupScanData()->junkFilesCount, 2);
    // The summary read back and the stored cleanup result carry the same data.
    EXPECT_EQ(*shared().cleanupScanData(), *shared().latestCleanupResult()->data.cleanup());
    // The payload load after the completed scan step.
    ASSERT_TRUE(testsupport::waitUntil([&] { return !shared().junkGroups().empty(); }));
    EXPECT_EQ(shared().junkVersion(), 0) << "the load leaves the version counters";
    // Junk arriving in a folder the scan found empty is not the scan's to clean.
    home.writeFile(QStringLiteral(".cache/google-chrome/Default/arrived-later.bin"), "new");
    // A clean deletes only under the home folder's bookmark, which the page's
    // button makes before it cleans.
    cleanup->accessManager().ensureHomeBookmark({});

    // Starting the clean puts the model in fixing at once and swaps the step list for the single
    // fix step before any file is deleted.
    ASSERT_TRUE(shared().autoFixJunk());
    EXPECT_EQ(shared().scanStatus(), ActionStatus::fixing);
    ASSERT_EQ(shared().scanSteps().size(), 1u);
    EXPECT_EQ(shared().scanSteps()[0].id, CleanupSharedViewModel::cleanupFixStep().id);
    EXPECT_TRUE(shared().cleanupScanData().has_value()) << "the scan's summary stays while cleaning";
    ASSERT_TRUE(waitForStatus(ActionStatus::fixCompleted));

    // Both junk files the scan found are gone, while the file written after the scan and the
    // document stay.
    EXPECT_FALSE(QFile::exists(home.filePath(QStringLiteral(".cache/mozilla/firefox/profile/cache2/entry"))));
    EXPECT_FALSE(QFile::exists(home.filePath(QStringLiteral(".local/share/Trash/files/old-notes.txt"))));
    EXPECT_TRUE(QFile::exists(home.filePath(QStringLiteral(".cache/google-chrome/Default/arrived-later.bin"))));
    EXPECT_TRUE(QFile::exists(home.filePath(QStringLiteral("Documents/letter.txt"))));
    // Two cleaned, matching the two junk files the scan counted.
    EXPECT_EQ(shared().cleanupScanData()->junkFilesCleaned, 2);
    // The payload load after the completed fix step: the junk is gone from it.
    EXPECT_TRUE(testsupport::waitUntil([&] { return shared().junkGroups().empty(); }));
    // autoFixJunk sends the same CleanJunkFiles click as the page's junk clean, after the
    // StartScan sent by scanToEnd.
    EXPECT_EQ(analytics->buttons(), (std::vector<std::string>{"StartScan", "CleanJunkFiles"}));
}

TEST_F(CleanupSharedViewModelTest, AnUnknownStepChangesNothingAndAStoredResultReplacesTheFirst)
{
    testsupport::runTask(shared().startScan());
    shared().scanEngine().cancelScan();
    ASSERT_TRUE(waitForStatus(ActionStatus::scanCanceled));
    // Puts the model back into scanning with the scan step idle at zero progress: the baseline
    // that the unknown updates below must not move.
    shared().updateStatus(ActionStatus::scanning);
    shared().updateStepState(DashboardStepId{DashboardOperationType::scan, DashboardMainStep::cleanup}, StepState::idle);
    shared().updateStepProgress(DashboardStepId{DashboardOperationType::scan, DashboardMainStep::cleanup}, 0.0);
    const auto current = shared().currentStepId();

    std::vector<QString> lines;
    // Captures every log message while the mismatched updates run; the previous sink is restored
    // after them so later tests log as before.
    const LogSink previous = LogOutput::setSink([&](const LogRecord& record) { lines.push_back(record.message); });
    // A scan step of another section and a cleanup fix step that is not in the list: neither
    // matches the only step, so neither may change it, move the current step or log.
    shared().updateStepState(DashboardStepId{DashboardOperationType::scan, DashboardMainStep::performance},
                             StepState::completed);
    shared().updateStepState(DashboardStepId{DashboardOperationType::fix, DashboardMainStep::cleanup},
                             StepState::inProgress);
    shared().updateStepProgress(DashboardStepId{DashboardOperationType::fix, DashboardMainStep::cleanup}, 0.7);
    LogOutput::setSink(previous);
    EXPECT_TRUE(lines.empty()) << lines.front().toStdString();
    EXPECT_EQ(shared().currentStepId(), current);
    ASSERT_EQ(shared().scanSteps().size(), 1u);
    EXPECT_EQ(shared().scanSteps()[0].state, StepState::idle);
    EXPECT_EQ(shared().scanSteps()[0].progress, 0.0);

    // Two results for the same section: the second replaces the first, leaving one entry with 5
    // junk files.
    shared().storeStepResult(cleanupResult(3, 100));
    shared().storeStepResult(cleanupResult(5, 200));
    ASSERT_EQ(shared().scanResults().size(), 1u);
    EXPECT_EQ(shared().cleanupScanData()->junkFilesCount, 5);
    EXPECT_EQ(shared().latestCleanupResult()->data.cleanup()->junkFilesCount, 5);
}

TEST_F(CleanupSharedViewModelTest, TheCurrentStepFollowsTheStatusAndFallsBack)
{
    EXPECT_EQ(shared().currentCleanupStep(), std::nullopt) << "idle without steps";
    // A canceled scan still leaves the scan step in the list, which the fallback below relies on.
    testsupport::runTask(shared().startScan());
    shared().scanEngine().cancelScan();
    ASSERT_TRUE(waitForStatus(ActionStatus::scanCanceled));
    shared().updateStatus(ActionStatus::fixing);
    ASSERT_TRUE(shared().currentCleanupStep().has_value());
    EXPECT_EQ(shared().currentCleanupStep()->id, CleanupSharedViewModel::cleanupScanStep().id)
        << "while fixing with only the scan step, the scan step";
}

TEST_F(CleanupSharedViewModelTest, AResetZeroesEverythingAndHidesResultsButKeepsTheSharedHistory)
{
    writeHome();
    scanToEnd();
    // The completed scan writes its record to the history file in the background; the copy taken
    // next is what the reset must leave byte for byte.
    ASSERT_TRUE(testsupport::waitUntil([&] { return QFile::exists(historyFile()); }));
    const QByteArray record = readHistory();
    std::vector<int> versions;
    // Every version the publisher hands out is kept; the expected pair is the 0 heard on
    // subscribing and the 0 published by the reset.
    const Subscription subscription = shared().junkVersionPublisher().subscribe([&](const int& v) { versions.push_back(v); });

    // The in-memory state is checked right after this call, while its stored-state work is awaited
    // further down.
    shared().resetScanState();
    EXPECT_EQ(shared().scanStatus(), ActionStatus::idle);
    EXPECT_TRUE(shared().ignoreHistory());
    EXPECT_EQ(shared().cleanupScanData(), std::nullopt);
    EXPECT_EQ(shared().latestCleanupResult(), std::nullopt);
    EXPECT_TRUE(shared().scanSteps().empty());
    EXPECT_TRUE(shared().junkGroups().empty());
    EXPECT_EQ(shared().currentStepId(), std::nullopt);
    EXPECT_EQ(versions, (std::vector<int>{0, 0})) << "a subscriber hears 0 again at the reset";
    // The stored fix payload goes away asynchronously, so the test polls until loading it yields
    // nothing.
    EXPECT_TRUE(testsupport::waitUntil(
        [&] { return !testsupport::runTask(shared().storageService().loadCleanupFixPayload()).has_value(); }));
    settleStoredState();
    // The dashboard and the next start read the last scan from this file.
    EXPECT_EQ(readHistory(), record);
    // The stored date of the last completed cleanup scan is still readable after the reset.
    EXPECT_TRUE(testsupport::runTask(shared().storageService().lastScanDate(DashboardMainStep::cleanup, StepState::completed))
                    .has_value());
    // A stored result stays hidden until the next start.
    shared().storeStepResult(cleanupResult(3));
    EXPECT_EQ(shared().cleanupScanData(), std::nullopt);
}

// The history is the application's own file, shared by every section: a
// reset neither removes it nor anything reached through a link at its place.
TEST_F(CleanupSharedViewModelTest, AResetLeavesTheHistoryAndWhatALinkReachesAlone)
{
    // A file the application does not own, which must survive every reset below.
    QTemporaryDir elsewhere;
    const QString outsideFile = elsewhere.filePath(QStringLiteral("dashboard_scan_history.json"));
    QFile outside(outsideFile);
    ASSERT_TRUE(outside.open(QIODevice::WriteOnly));
    outside.write("someone else's file");
    outside.close();
    // Only the parent folder is created, so the application's folder can be made as a link in its
    // place.
    const QString dataFolder = home.filePath(QStringLiteral(".local/share"));
    const QString applicationFolder = dataFolder + QStringLiteral("/Redivodivi");
    QDir().mkpath(dataFolder);

    // The application's folder is a link to a folder elsewhere.
    ASSERT_TRUE(QFile::link(elsewhere.path(), applicationFolder));
    shared().resetScanState();
    settleStoredState();
    EXPECT_TRUE(QFile::exists(outsideFile));

    // The file's name is a link to a file elsewhere: both stay.
    ASSERT_TRUE(QFile::remove(applicationFolder));
    // With the folder link gone, a real folder takes the application's place, and the history name
    // inside it becomes a link to the outside file.
    QDir().mkpath(applicationFolder);
    ASSERT_TRUE(QFile::link(outsideFile, historyFile()));
    shared().resetScanState();
    settleStoredState();
    // The link itself must remain, not only the file it points to.
    EXPECT_TRUE(QFileInfo(historyFile()).isSymLink());
    EXPECT_TRUE(QFile::exists(outsideFile));

    // A folder at the file's name stays as well.
    ASSERT_TRUE(QFile::remove(historyFile()));
    // A folder with content at the history's path, which a reset must not remove either.
    QDir().mkpath(historyFile() + QStringLiteral("/inside"));
    shared().resetScanState();
    settleStoredState();
    EXPECT_TRUE(QFileInfo::exists(historyFile() + QStringLiteral("/inside")));
}

} // namespace
