/*
 * Exercises the engine's scan-history and fix-payload storage against a temporary home. Each test
 * drives the store's coroutine operations (save, load, updateStep, clear, payload saves and
 * lookups) to completion with testsupport::runTask, then checks the history file, the entries in
 * its folder and the logged lines. Several tests plant hostile entries at the history's or its
 * lock file's name: links, FIFOs, folders, oversized or malformed JSON, and leftover temporary
 * files. They then check that no link target is touched and that each failure is logged or
 * counted. Two tests hold the history's lock from outside the store, to show that an update waits
 * for it and that queued operations keep the home they were asked in.
 */
#include "EngineTestFixture.h"

#include "support/HangGuard.h"
#include "support/HostileContents.h"

#include "platform/AtomicFileWriter.h"
#include "platform/ExclusiveFileLock.h"

#include <QDir>
#include <QFileInfo>
#include <QScopeGuard>

#include <nlohmann/json.hpp>

#include <chrono>
#include <cmath>
#include <functional>
#include <limits>
#include <memory>
#include <optional>
#include <utility>

using Area = DashboardMainStep;

class StorageTest : public EngineTestBase {
protected:
    // Builds a step with the area's empty data, so records made from it differ only in area and
    // state.
    StepResult result(Area area, StepState state) { return StepResult{area, state, ScanStepData::emptyData(area)}; }
    // The application folder under the home's .local/share; the tests expect the history and its
    // lock file directly inside it.
    QString folder() const { return home.path() + QStringLiteral("/.local/share/Redivodivi"); }
};

TEST_F(StorageTest, AFreshHomeGetsItsFolderAndHasNoHistory)
{
    EXPECT_FALSE(storedHistory());
    // The folder is expected after a first load, even though nothing was ever saved.
    EXPECT_TRUE(QFileInfo(folder()).isDir());
    EXPECT_TRUE(logged("📁 [INIT] Created storage folder at " + folder()));
    EXPECT_TRUE(logged("📭 [LOAD] No scan file found at " + historyPath()));
}

TEST_F(StorageTest, ASavedRecordLoadsBackEqualAndLeavesNoTemporaryFile)
{
    // The timestamp has a long fractional part. The equality below needs the stored double back
    // exactly, not rounded by the JSON round trip.
    const ScanResult record{Date(787654321.123456789),
                            {result(Area::cleanup, StepState::completed), result(Area::security, StepState::failed)}};
    testsupport::runTask(history->save(record));
    EXPECT_EQ(storedHistory(), record);
    EXPECT_EQ(QDir(folder()).entryList(QDir::Files), QStringList{"dashboard_scan_history.json"});
    EXPECT_TRUE(logged("💾 [DISK WRITE] Scan result written to file at " + historyPath()));
}

TEST_F(StorageTest, UpdateStepReplacesTheFirstEntryOfItsAreaOrAppends)
{
    // Cleanup sits at indices 0 and 2 with performance between, so "first entry of its area" can
    // be told apart from "every entry".
    const ScanResult record{Date(10), {result(Area::cleanup, StepState::completed), result(Area::performance, StepState::failed),
                                       result(Area::cleanup, StepState::failed)}};
    testsupport::runTask(history->save(record));
    // Cleanup is found at index 0 and replaced there; the second cleanup at index 2 is untouched.
    testsupport::runTask(history->updateStep(result(Area::cleanup, StepState::skipped)));
    // No security entry exists, so this step is appended at index 3, growing the list from 3 to 4.
    testsupport::runTask(history->updateStep(result(Area::security, StepState::completed)));

    const auto updated = storedHistory();
    ASSERT_TRUE(updated);
    // Step updates keep the record's timestamp rather than stamping a new one.
    EXPECT_EQ(updated->timestamp, record.timestamp);
    ASSERT_EQ(updated->steps.size(), 4u);
    EXPECT_EQ(updated->steps[0].state, StepState::skipped);
    EXPECT_EQ(updated->steps[2].state, StepState::failed) << "only the first cleanup entry is replaced";
    EXPECT_EQ(updated->steps[3].stepId, Area::security);
    EXPECT_TRUE(logged("🔁 [UPDATE] Step security updated in scan result"));
}

TEST_F(StorageTest, UpdateStepWithoutHistoryWritesNothing)
{
    testsupport::runTask(history->updateStep(result(Area::cleanup, StepState::completed)));
    EXPECT_FALSE(QFile::exists(historyPath()));
    EXPECT_TRUE(logged("⚠️ [UPDATE] Failed: No scan history available to update step cleanup"));
}

TEST_F(StorageTest, ADamagedFileCountsAsNoHistoryAndStaysOnDisk)
{
    // Four damaged contents: empty, an array instead of an object, a truncated object, and a
    // timestamp of the wrong type. Reading the bytes back after each load shows the loader neither
    // rewrites nor removes the file.
    for (const QByteArray& contents : {QByteArray(""), QByteArray("[]"), QByteArray("{\"timestamp\": 1"),
                                       QByteArray("{\"timestamp\": \"x\", \"steps\": []}")}) {
        SCOPED_TRACE(contents.toStdString());
        home.writeFile(".local/share/Redivodivi/dashboard_scan_history.json", contents);
        EXPECT_FALSE(storedHistory());
        QFile file(historyPath());
        ASSERT_TRUE(file.open(QIODevice::ReadOnly));
        EXPECT_EQ(file.readAll(), contents);
    }
    // Checked once after the loop, so this only proves that at least one of the four loads logged
    // the error.
    EXPECT_TRUE(logs.contains("❌ [DISK READ ERROR] Failed to load scan result: "));
}

TEST_F(StorageTest, ARecordWithANumberThatIsNotFiniteIsNotWritten)
{
    const ScanResult good{Date(1), {result(Area::cleanup, StepState::completed)}};
    testsupport::runTask(history->save(good));
    // A NaN timestamp cannot be written as a JSON number, so this save fails. The earlier record
    // still loads, which shows that a failed write leaves the previous file in place.
    testsupport::runTask(history->save(ScanResult{Date(std::numeric_limits<double>::quiet_NaN()), {}}));
    EXPECT_EQ(storedHistory(), good);
    EXPECT_TRUE(logs.contains("❌ [DISK ERROR] Failed to write scan result: "));
}

// A link planted at the history's name must not let a scan overwrite the
// link's target: the link is replaced by the record, and never read through.
TEST_F(StorageTest, ALinkAtTheHistoryIsReplacedAndItsTargetLeftAlone)
{
    // The target lies outside the application folder; its contents are checked after the save.
    const QString target = home.writeFile(QStringLiteral("Documents/precious.txt"), "precious");
    QDir().mkpath(folder());
    // The history's name is made a symbolic link to that target before anything was ever saved.
    ASSERT_TRUE(QFile::link(target, historyPath()));

    EXPECT_FALSE(storedHistory()) << "the link is not read through";
    EXPECT_TRUE(logs.contains(historyPath() + QStringLiteral(" is a link")));

    const ScanResult record{Date(5), {result(Area::cleanup, StepState::completed)}};
    testsupport::runTask(history->save(record));
    QFile precious(target);
    ASSERT_TRUE(precious.open(QIODevice::ReadOnly));
    EXPECT_EQ(precious.readAll(), QByteArray("precious"));
    // The save replaced the link entry itself with a regular file rather than writing through it.
    EXPECT_FALSE(QFileInfo(historyPath()).isSymLink());
    EXPECT_EQ(storedHistory(), record);
    // Nothing but the history and the lock file its writers take turns on.
    QStringList expected{QStringLiteral("dashboard_scan_history.json"),
                         QFileInfo(DashboardScanHistoryStorage::lockFilePath(historyPath())).fileName()};
    // Sorted so that it compares equal to the listing below, which is ordered by name.
    expected.sort();
    // Hidden and system entries are listed too, so the dot-named lock file and any leftover link
    // or FIFO would show up here.
    EXPECT_EQ(QDir(folder()).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot,
                                       QDir::Name),
              expected);
}

// Loading never waits on a FIFO (nor a link to one) and never reads more than
// the history's limit; each counts as a damaged history and stays on disk.
TEST_F(StorageTest, AHistoryThatIsNoRegularFileOrTooLargeIsRefusedAtOnce)
{
    QDir().mkpath(folder());
    testsupport::makeFifo(historyPath());
    {
        // The guard's scope covers the load alone.
        const testsupport::FifoHangGuard guard(historyPath());
        EXPECT_FALSE(storedHistory());
    }
    EXPECT_TRUE(logs.contains(historyPath() + QStringLiteral(" is a FIFO, not a regular file")));
    // The FIFO is removed so the size checks below start from a regular file.
    QFile::remove(historyPath());

    // Valid JSON one byte beyond the limit: a record padded with spaces.
    const QByteArray record = QByteArray::fromStdString(nlohmann::json(ScanResult{Date(1), {}}).dump());
    const qint64 limit = DashboardScanHistoryStorage::maximumFileBytes;
    home.writeFile(QStringLiteral(".local/share/Redivodivi/dashboard_scan_history.json"),
                   record + QByteArray(limit + 1 - record.size(), ' '));
    EXPECT_FALSE(storedHistory());
    EXPECT_TRUE(logs.contains(QStringLiteral(" is larger than %1 bytes").arg(limit)));
    // The oversized file is left at its full size, not truncated or removed.
    EXPECT_EQ(QFileInfo(historyPath()).size(), limit + 1);

    home.writeFile(QStringLiteral(".local/share/Redivodivi/dashboard_scan_history.json"),
                   record + QByteArray(limit - record.size(), ' '));
    EXPECT_EQ(storedHistory(), (ScanResult{Date(1), {}})) << "a file at the limit is read";
}

// Another process (a second headless run) changes the history while it holds
// the lock: a step update waits its turn and then reads what that process
// wrote, so neither change is lost.
TEST_F(StorageTest, AStepUpdateReadsAndWritesInOneTurnUnderTheHistoryLock)
{
    // The store's own record has one cleanup step and timestamp 5.
    testsupport::runTask(history->save(ScanResult{Date(5), {result(Area::cleanup, StepState::completed)}}));
    // The test holds the history's lock file until it resets this pointer below.
    auto otherProcess =
        std::make_unique<platform::ExclusiveFileLock>(DashboardScanHistoryStorage::lockFilePath(historyPath()));
    const ScanResult written{Date(6), {result(Area::cleanup, StepState::completed),
                                       result(Area::performance, StepState::completed)}};
    const QByteArray writtenBytes = QByteArray::fromStdString(nlohmann::json(written).dump());
    // Written straight to disk under the held lock, bypassing the store: two steps and timestamp
    // 6.
    platform::writeFileAtomically(historyPath(), writtenBytes);

    bool updated = false;
    // Arguments are passed as parameters rather than captures, so the coroutine frame keeps them.
    // The store and the flag are references to objects that outlive the task, and the flag is set
    // only after updateStep has finished.
    auto updating = [](DashboardScanHistoryStorage& store, StepResult step, bool& done) -> QCoro::Task<void> {
        auto work = store.updateStep(std::move(step));
        co_await work;
        done = true;
    }(*history, result(Area::security, StepState::failed), updated);
    // 300 ms of event processing, enough for the update to finish if it were not waiting on the
    // lock.
    testsupport::processEventsFor(std::chrono::milliseconds(300));
    EXPECT_FALSE(updated);
    // Read past the store: its own queue waits behind the blocked update.
    QFile file(historyPath());
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_EQ(file.readAll(), writtenBytes) << "the update went ahead while another process held the lock";

    // Releasing the lock is what lets the waiting update read and write.
    otherProcess.reset();
    ASSERT_TRUE(testsupport::waitUntil([&] { return updated; }));
    const auto merged = storedHistory();
    ASSERT_TRUE(merged);
    // The timestamp 6 and three steps show that the update read the file written above (cleanup,
    // performance) and appended security. It did not start from the store's earlier one-step
    // record.
    EXPECT_EQ(merged->timestamp, Date(6));
    ASSERT_EQ(merged->steps.size(), 3u);
    EXPECT_EQ(merged->steps[1].stepId, Area::performance) << "the other process's change was kept";
    EXPECT_EQ(merged->steps[2].stepId, Area::security);
}

// The home can change while the store's thread is still busy (a test's next
// temporary home, an account switched under a running process): what was
// asked in one home is done there. Each operation waits behind a lock held
// elsewhere while the home changes; the other home holds a record and the
// application folder, which none of them may read, replace or remove.
TEST_F(StorageTest, AnOperationWorksInTheHomeItWasAskedInAlsoWhenTheHomeChangesBeforeItRuns)
{
    // A long lock wait keeps the queued operations waiting through the home change instead of
    // giving up. The scope guard resets it when the test leaves, including on a failed ASSERT.
    platform::ExclusiveFileLock::setDefaultLongestWait(std::chrono::minutes(5));
    const auto restoreWait = qScopeGuard([] { platform::ExclusiveFileLock::setDefaultLongestWait({}); });
    // Taken before any home change; every check below refers to this home's history.
    const QString askedIn = historyPath();
    const ScanResult before{Date(7), {result(Area::cleanup, StepState::completed)}};
    const ScanResult saved{Date(8), {result(Area::performance, StepState::completed)}};
    // The other home's record has timestamp 9, unlike both records of this home, so any read or
    // write across homes shows.
    const QByteArray othersRecord = QByteArray::fromStdString(nlohmann::json(ScanResult{Date(9), {}}).dump());
    testsupport::runTask(history->save(before));

    // Holds the lock and queues an update first, so that whatever ask() queues waits behind it. A
    // new temporary home holding a record is then made, the lock is released, and the update is
    // run. The other home is returned to keep it alive while the caller checks its file.
    const auto askThenChangeHome = [&](const std::function<void()>& ask) {
        auto otherProcess = std::make_unique<platform::ExclusiveFileLock>(DashboardScanHistoryStorage::lockFilePath(askedIn));
        // The first operation takes its place in the queue and waits for the
        // lock; the ones asked next wait behind it.
        auto waiting = history->updateStep(result(Area::security, StepState::failed));
        ask();
        auto other = std::make_unique<testsupport::TemporaryHome>();
        const QString othersHistory =
            other->writeFile(QStringLiteral(".local/share/Redivodivi/dashboard_scan_history.json"), othersRecord);
        // Released only after the other home exists, so the queued operations run after the
        // change.
        otherProcess.reset();
        testsupport::runTask(std::move(waiting));
        return std::make_pair(std::move(other), othersHistory);
    };
    // A missing file reads as a marker, so a removed file fails the comparison with a readable
    // value.
    const auto fileContents = [](const QString& path) {
        QFile file(path);
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("(no file)");
    };

    // Optional because the tasks are created inside the helper's callback but run after it
    // returns.
    std::optional<QCoro::Task<void>> saving;
    std::optional<QCoro::Task<std::optional<ScanResult>>> loading;
    {
        const auto [other, othersHistory] = askThenChangeHome([&] {
            saving.emplace(history->save(saved));
            loading.emplace(history->load());
        });
        // Queued in the order update, save, load. The load must therefore see the saved record,
        // which also shows that the queue keeps order.
        testsupport::runTask(std::move(*saving));
        EXPECT_EQ(testsupport::runTask(std::move(*loading)), saved) << "the load read another home's history";
        EXPECT_EQ(fileContents(othersHistory), othersRecord) << "the save wrote into another home";
    }
    EXPECT_EQ(storedHistory(), saved) << "the save was not stored in the home it was asked in";

    std::optional<QCoro::Task<void>> clearing;
    {
        // The clear is queued behind the update. The update writes this home's history when the
        // lock is released, and the clear must then remove it.
        const auto [other, othersHistory] = askThenChangeHome([&] { clearing.emplace(history->clear()); });
        testsupport::runTask(std::move(*clearing));
        EXPECT_EQ(fileContents(othersHistory), othersRecord) << "the clear removed another home's history";
    }
    EXPECT_FALSE(QFile::exists(askedIn)) << "the clear left the history of the home it was asked in";
}

// Something other than a file at the lock's name (a link, a FIFO) once kept
// the history from ever being written while every run said it was done. Such
// an entry is replaced by the lock file, as the writer replaces the history;
// a folder, at the lock's name or the history's, cannot be replaced without
// losing what it holds: it stays, and the failed write is logged and counted.
TEST_F(StorageTest, AnythingAtTheLockOrHistoryNameIsReplacedOrItsFailureCounted)
{
    // What is planted, and whether the save is expected to store its record despite it.
    struct Case {
        const char* planted;
        bool written;
    };
    const QString lock = DashboardScanHistoryStorage::lockFilePath(historyPath());
    const QString target = home.writeFile(QStringLiteral("Documents/precious.txt"), "precious");
    // Two links, a FIFO and two non-empty folders; only the folders cannot be replaced without
    // losing their contents.
    for (const Case& c : {Case{"link at the lock", true}, Case{"dangling link at the lock", true},
                          Case{"FIFO at the lock", true}, Case{"folder at the lock", false},
                          Case{"folder at the history", false}}) {
        SCOPED_TRACE(c.planted);
        const std::string planted = c.planted;
        // The folder is rebuilt for each case, so one case's planted entry cannot affect the next.
        QDir(folder()).removeRecursively();
        QDir().mkpath(folder());
        if (planted == "link at the lock")
            ASSERT_TRUE(QFile::link(target, lock));
        else if (planted == "dangling link at the lock")
            ASSERT_TRUE(QFile::link(home.filePath(QStringLiteral("nowhere")), lock));
        else if (planted == "FIFO at the lock")
            testsupport::makeFifo(lock);
        else if (planted == "folder at the lock")
            home.writeFile(QStringLiteral(".local/share/Redivodivi/.dashboard_scan_history.json.lock/kept"), "kept");
        else
            home.writeFile(QStringLiteral(".local/share/Redivodivi/dashboard_scan_history.json/kept"), "kept");
        // The counter is read through the class rather than the store, so each case compares
        // against its value just before the save.
        const std::uint64_t failuresBefore = DashboardScanHistoryStorage::failedChanges();

        const ScanResult record{Date(7), {result(Area::cleanup, StepState::completed)}};
        testsupport::runTask(history->save(record));

        if (c.written) {
            EXPECT_EQ(storedHistory(), record);
            // The planted link or FIFO was replaced by a regular lock file, not followed or left
            // in place.
            EXPECT_TRUE(QFileInfo(lock).isFile() && !QFileInfo(lock).isSymLink());
            EXPECT_EQ(DashboardScanHistoryStorage::failedChanges(), failuresBefore);
        } else {
            // One failed save adds exactly one to the counter.
            EXPECT_EQ(DashboardScanHistoryStorage::failedChanges(), failuresBefore + 1);
            EXPECT_TRUE(logs.contains(historyPath())) << "the failure names the history";
            EXPECT_TRUE(QFile::exists(folder() + (planted == "folder at the lock"
                                                      ? QStringLiteral("/.dashboard_scan_history.json.lock/kept")
                                                      : QStringLiteral("/dashboard_scan_history.json/kept"))));
        }
        // In every case, including the link at the lock, the link's target keeps its contents.
        QFile precious(target);
        ASSERT_TRUE(precious.open(QIODevice::ReadOnly));
        EXPECT_EQ(precious.readAll(), QByteArray("precious"));
    }
}

// The application's folder swapped for a link: neither the history nor its
// lock file is made where the link leads, and the failed write is counted.
TEST_F(StorageTest, NothingIsMadeThroughALinkInTheApplicationFoldersPlace)
{
    const QString elsewhere = home.filePath(QStringLiteral("elsewhere"));
    QDir().mkpath(elsewhere);
    // Only the folder's parent is made; the folder's own name becomes the link below.
    QDir().mkpath(QFileInfo(folder()).path());
    ASSERT_TRUE(QFile::link(elsewhere, folder()));
    const std::uint64_t failuresBefore = DashboardScanHistoryStorage::failedChanges();

    testsupport::runTask(history->save(ScanResult{Date(1), {}}));
    // Both a plain save and a read-modify-write update are tried through the linked folder.
    testsupport::runTask(history->updateStep(result(Area::cleanup, StepState::completed)));

    // The failure message lists whatever was created where the link leads.
    EXPECT_TRUE(QDir(elsewhere).isEmpty(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot))
        << QDir(elsewhere).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot).join(u' ').toStdString();
    // Compared with GT because both operations may fail and count, not necessarily only one.
    EXPECT_GT(DashboardScanHistoryStorage::failedChanges(), failuresBefore);
}

// A write killed between creating its temporary file and the rename leaves
// that file behind; the next write of the history, holding the lock every
// writer takes, removes such files and nothing else.
TEST_F(StorageTest, AWriteRemovesTheTemporaryFilesThatKilledWritesLeft)
{
    const QString elsewhere = home.writeFile(QStringLiteral("Documents/kept.txt"), "kept");
    // Leftovers are dot-named after the history, with a lowercase or digit middle part and a .tmp
    // ending.
    const QStringList leftovers{QStringLiteral(".dashboard_scan_history.json.1x2y3z.tmp"),
                                QStringLiteral(".dashboard_scan_history.json.0.tmp")};
    // Near-misses that must stay: no middle part, a middle with characters the leftovers' names do
    // not use, another file's name, and no leading dot.
    const QStringList others{QStringLiteral(".dashboard_scan_history.json.tmp"),
                             QStringLiteral(".dashboard_scan_history.json.NOT-OURS.tmp"),
                             QStringLiteral(".scheduled_notifications.json.1x2y3z.tmp"),
                             QStringLiteral("dashboard_scan_history.json.1x2y3z.tmp")};
    for (const QString& name : leftovers + others)
        home.writeFile(QStringLiteral(".local/share/Redivodivi/") + name, "partial");
    // A link that matches the leftover pattern and points at a file elsewhere.
    const QString leftoverLink = folder() + QStringLiteral("/.dashboard_scan_history.json.abc.tmp");
    ASSERT_TRUE(QFile::link(elsewhere, leftoverLink));

    testsupport::runTask(history->save(ScanResult{Date(2), {}}));
    testsupport::runTask(history->updateStep(result(Area::cleanup, StepState::completed)));

    for (const QString& name : leftovers)
        EXPECT_FALSE(QFile::exists(folder() + u'/' + name)) << name.toStdString();
    // The link itself is removed, while the check below shows its target survives.
    EXPECT_FALSE(QFileInfo(leftoverLink).isSymLink());
    for (const QString& name : others)
        EXPECT_TRUE(QFile::exists(folder() + u'/' + name)) << name.toStdString();
    EXPECT_TRUE(QFile::exists(elsewhere)) << "a link is removed, never followed";
    // Cleaning up leftovers does not cost the history just written.
    EXPECT_TRUE(storedHistory());
}

// Whatever the history file holds, loading it ends in a record or in none
// with a line saying why, and the file stays on disk as it was.
TEST_F(StorageTest, AnyHistoryContentLoadsAsARecordOrAsNoneAndStaysOnDisk)
{
    const ScanResult record{Date(3), {result(Area::cleanup, StepState::completed),
                                      result(Area::performance, StepState::failed),
                                      result(Area::security, StepState::completed)}};
    const std::string sample = nlohmann::json(record).dump();
    // The helper is given the record's JSON and a size one past the history's limit, from which it
    // derives the hostile variants.
    for (const auto& variant : testsupport::hostileJsonContents(sample, DashboardScanHistoryStorage::maximumFileBytes + 1)) {
        SCOPED_TRACE(variant.name);
        const QByteArray bytes = QByteArray::fromStdString(variant.bytes);
        home.writeFile(QStringLiteral(".local/share/Redivodivi/dashboard_scan_history.json"), bytes);
        // Cleared for each variant, so the check below sees only this load's lines.
        logs.clear();
        const auto loaded = storedHistory();
        if (!loaded)
            EXPECT_TRUE(logs.contains(QStringLiteral("❌ [DISK READ ERROR] Failed to load scan result: ")));
        QFile file(historyPath());
        ASSERT_TRUE(file.open(QIODevice::ReadOnly));
        EXPECT_TRUE(file.readAll() == bytes) << "the file is left as it was";
    }
}

TEST_F(StorageTest, ClearRemovesTheFileAndIsHarmlessWithoutOne)
{
    // Clearing with no file only logs; it does not fail.
    testsupport::runTask(history->clear());
    EXPECT_TRUE(logged("ℹ️ [CLEAR] No scan file to delete at " + historyPath()));
    testsupport::runTask(history->save(ScanResult{Date(1), {}}));
    testsupport::runTask(history->clear());
    EXPECT_FALSE(QFile::exists(historyPath()));
    EXPECT_TRUE(logged("🧹 [FILE DELETE] Scan history file removed"));
}

TEST_F(StorageTest, LastScanDateMatchesAreaAndState)
{
    // No history gives no date.
    EXPECT_FALSE(testsupport::runTask(storage->lastScanDate(Area::cleanup, StepState::completed)));
    testsupport::runTask(history->save(ScanResult{Date(42), {result(Area::cleanup, StepState::failed)}}));
    // The stored cleanup step failed, so asking for completed finds nothing.
    EXPECT_FALSE(testsupport::runTask(storage->lastScanDate(Area::cleanup, StepState::completed)));
    // A nullopt state matches a step of any state in the area.
    EXPECT_EQ(testsupport::runTask(storage->lastScanDate(Area::cleanup, std::nullopt)), Date(42));
    // Security has no step in the record at all.
    EXPECT_FALSE(testsupport::runTask(storage->lastScanDate(Area::security, std::nullopt)));
    testsupport::runTask(history->updateStep(result(Area::cleanup, StepState::completed)));
    // The date stays 42: it is the record's timestamp, which updateStep keeps, not the time of the
    // update.
    EXPECT_EQ(testsupport::runTask(storage->lastScanDate(Area::cleanup, StepState::completed)), Date(42));
}

TEST_F(StorageTest, TemporaryPayloadsKeepTheLastOneAndClearAll)
{
    // A performance payload stored under the cleanup key must not load as a cleanup payload.
    testsupport::runTask(payloads->save(PerformanceFixPayload{}, Area::cleanup));
    EXPECT_FALSE(testsupport::runTask(storage->loadCleanupFixPayload()))
        << "a payload of another area under the cleanup key is not a cleanup payload";

    // The two payloads fill different lists, so equality with the second shows it replaced the
    // first.
    CleanupFixPayload first;
    first.junk.resize(1);
    CleanupFixPayload second;
    second.duplicates.resize(2);
    testsupport::runTask(payloads->save(first, Area::cleanup));
    testsupport::runTask(payloads->save(second, Area::cleanup));
    EXPECT_EQ(testsupport::runTask(storage->loadCleanupFixPayload()), second);
    // A second read returns the same payload, so loading does not consume it.
    EXPECT_EQ(testsupport::runTask(storage->loadCleanupFixPayload()), second) << "reading leaves the payload stored";
    EXPECT_TRUE(logged("📦 Saved fix payload for cleanup"));

    testsupport::runTask(storage->clearAllFixPayloads());
    // All three areas are checked after a single clear.
    for (Area area : {Area::cleanup, Area::performance, Area::security})
        EXPECT_FALSE(storedPayload(area));
    EXPECT_TRUE(logged("🗑 Cleared all fix payloads"));
}
